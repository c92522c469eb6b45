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
#include <mervick/refine_vars.h>
#include <mervick/selection.h>

namespace mervick {

class Global;

/// What a load shows.
struct LoadedSelection final {
    Selection selection;
    std::vector<std::string> cardList;  ///< DeckLines of the found cards
    HqChoices hqChoices;
    Availability available;  ///< the counts of the types with copies
};

/// Load Selection: opens the deck list at `path`, puts `settings` back to
/// their defaults, reads every line (LoadSelection) and counts each type with
/// copies. `adjust`, when given, changes the settings after their reset and
/// before the counts (the command line's --set). Every failure is a
/// DeckFileError naming `path` as path.string() gives it, with the cause as
/// its detail ("line 2: ..." for a count that is not a whole number);
/// `settings` are reset only once the file is open.
LoadedSelection LoadSelectionFile(const std::filesystem::path& path, RefineSettings& settings,
                                  Global& global,
                                  const std::function<void(RefineSettings&)>& adjust = {});

/// Build Deck's request from the window's or the command line's values.
BuildRequest MakeBuildRequest(std::string hqText, const std::array<std::int32_t, 5>& limits,
                              std::uint32_t seed, NameOrder order = DefaultNameOrder);

}  // namespace mervick
