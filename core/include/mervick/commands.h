#pragma once
// The player's commands without a window: the flow of each command lives
// here once, and the window and mervick-cli only move values in and out.
//
//   RefineSettings settings;
//   LoadedSelection loaded = LoadSelectionFile(path, settings, global);
//   // show loaded.cardList, loaded.hqChoices; ApplyLoadAvailability(...)

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <mervick/counts.h>
#include <mervick/deck_build.h>
#include <mervick/deck_list.h>
#include <mervick/errors.h>
#include <mervick/refine_vars.h>
#include <mervick/selection.h>

namespace mervick {

class Global;

/// What a load shows.
struct LoadedSelection final {
    Selection selection;
    DeckLineList cardList;  ///< the found lines, as the card list shows them
    HqChoices hqChoices;
    Availability available;      ///< the counts of the types with copies
    std::filesystem::path file;  ///< the deck list's full path (LoadedPath)
};

/// The deck list a load of `path` reads and names: the full name the system
/// opens (ShownFullPath, native_path.h), so a message names one file one way
/// whichever folder the player loaded it from.
std::filesystem::path LoadedPath(const std::filesystem::path& path);

/// Load Selection: opens the deck list at `path`, puts `settings` back to
/// their defaults, reads every line (LoadSelection) and counts each type with
/// copies. `adjust`, when given, changes the settings after their reset and
/// before the counts (the command line's --set). Every failure is a
/// DeckFileError naming LoadedPath(path) through PathForMessage, in its
/// message and in its cause alike, with the cause as its detail ("line 2:
/// ..." for a count that is not a whole number, DeckListTooLargeMessage for a
/// file above kMaxDeckListBytes, refused before it is read); `settings` are
/// reset only once the file is open and not too large. `progress`, when
/// given, is asked now and then during the read (LoadSelection); when it
/// answers false the load throws LoadCancelled, with `settings` reset.
/// `rules` are those the counts run under (`mervick-cli load --max-copies`);
/// the window's load resets them, so it counts with none.
LoadedSelection LoadSelectionFile(const std::filesystem::path& path, RefineSettings& settings,
                                  Global& global,
                                  const std::function<void(RefineSettings&)>& adjust = {},
                                  const LoadProgress& progress = {}, const DeckRules& rules = {});

/// The DeckFileError of a load of `path` that failed outside
/// LoadSelectionFile's own failures (exhausted memory while the result is
/// shown), with `cause` as its detail.
DeckFileError LoadFailure(const std::filesystem::path& path, const std::string& cause);

/// Build Deck's request from the window's or the command line's values.
BuildRequest MakeBuildRequest(std::string hqText, const std::array<std::int32_t, 5>& limits,
                              std::uint32_t seed, NameOrder order = DefaultNameOrder);

}  // namespace mervick
