#pragma once
// The player's commands without a window: the flow of each command lives
// here once, and the window and mervick-cli only move values in and out.
//
//   RefineSettings settings;
//   LoadedSelection loaded = LoadSelectionFile(path, settings, global);
//   // show loaded.cardList, loaded.hqChoices; ApplyLoadAvailability(...)

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <mervick/deck/counts.h>
#include <mervick/deck/deck_build.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/deck_list.h>
#include <mervick/selection/selection.h>
#include <mervick/text/errors.h>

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

/// A build as the player asks for it, in the window (Build Deck, Build
/// Several Decks) or on the command line (`build`): the values each fills
/// in, once. MakeBuildRequest turns them into what the draw takes, and
/// MakeBuildCommand (build_command.h) into the line that repeats the build.
///
///   BuildChoices choices{.hqText = hq, .limits = limits,
///                        .seed = DeckRandom::SeedFromClock(), .rules = rules};
///   BuiltDeck deck = BuildDeck(selection, settings, global, MakeBuildRequest(choices));
struct BuildChoices final {
    std::string hqText{kNormalHq};
    std::array<std::int32_t, 5> limits{};  ///< by DrawType
    std::uint32_t seed = 0;
    NameOrder order = DefaultNameOrder;  ///< the window sorts by its locale
    DeckRules rules{};
    /// Several decks: how many (BuildDecks); none for one deck (BuildDeck).
    std::optional<std::int32_t> decks{};
    /// The folder several decks are saved in; empty while they are not.
    std::filesystem::path outDir{};
    /// The copies kept from a built deck, as its result list shows them
    /// (count and name, the headquarters line too when it is kept), in the
    /// list's order: the build starts with them and draws the rest.
    std::vector<CardEntry> keep{};
};

/// The request BuildDeck and BuildDecks take for `choices`.
BuildRequest MakeBuildRequest(const BuildChoices& choices);

/// The same for a build without rules, from the values alone.
BuildRequest MakeBuildRequest(std::string hqText, const std::array<std::int32_t, 5>& limits,
                              std::uint32_t seed, NameOrder order = DefaultNameOrder);

/// What the window tells the player of a build that failed: a message and
/// the cause under it (empty: none), both message text (messages.h).
struct BuildFailureMessage final {
    std::string text;
    std::string detail;
};

/// The message of `error`, thrown by a build of `choices` or by saving it.
/// One deck: kBuildProblemMessage over the cause, whatever failed. Several
/// decks: a BuildError says which deck ran out of which type, when it
/// knows (BuildError::summary), and kNoDeckSavedMessage, otherwise
/// kBuildProblemMessage, over its cause; any other failure (judging or
/// saving the files) is its own message, as Save Deck shows it.
BuildFailureMessage DescribeBuildFailure(const std::exception& error, const BuildChoices& choices);

}  // namespace mervick
