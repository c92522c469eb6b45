/*
 * Loads a deck list with its counts under the deck rules, turns build choices into a request, and
 * words load and build failures. A load opens the file, checks its size, resets the settings,
 * reads the list, runs the caller's adjustment and counts last. Errors of the program's own types
 * leave the load as a DeckFileError carrying the shown path.
 */
#include <utility>

#include <mervick/cards/global.h>
#include <mervick/commands/commands.h>
#include <mervick/files/file_io.h>
#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>
#include <mervick/selection/deck_list.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>

namespace mervick {

LoadedSelection LoadSelectionFile(const std::filesystem::path& path, RefineSettings& settings,
                                  Global& global,
                                  const std::function<void(RefineSettings&)>& adjust,
                                  const LoadProgress& progress, const DeckRules& rules) {
    LoadedSelection loaded;
    loaded.file = LoadedPath(path);
    const std::string shown = PathForMessage(loaded.file);
    try {
        // Shown in full, opened as given: a relative name below a folder
        // deeper than a full name may be still opens.
        InputStream file = OpenDeckListFile(OpenedPath(path), loaded.file);
        // Checked before the reset, so an oversized list is refused with the caller's settings
        // untouched and no card data read.
        if (const std::uint64_t size = file.File().Size(); size > kMaxDeckListBytes) {
            throw DeckFileError(shown, DeckListTooLargeMessage(shown, size));
        }
        ResetRefineSettings(settings);
        DeckListReader reader(file, shown);
        // One read of the card data file serves the load and its counts.
        CardData cards(global);
        try {
            LoadSelection(reader, cards, loaded.selection, loaded.cardList, loaded.hqChoices,
                          progress);
        } catch (const ConversionError& error) {
            // A conversion error gains the number of the line the reader had reached, which the
            // outer handler could not add because the reader is gone by then.
            throw DeckFileError(
                shown, "line " + std::to_string(reader.LineNumber()) + ": " + error.what());
        }
        if (adjust) {
            adjust(settings);
        }
        // Must follow adjust, since the settings it changes decide these counts.
        loaded.available = CountTypesWithCopies(loaded.selection, settings, cards, rules);
    } catch (const DeckFileError&) {
        throw;
    } catch (const Error& error) {
        throw DeckFileError(shown, error.what());
    }
    return loaded;
}

// Shapes the path as LoadSelectionFile does, so both name a file alike.
DeckFileError LoadFailure(const std::filesystem::path& path, const std::string& cause) {
    return DeckFileError(PathForMessage(LoadedPath(path)), cause);
}

BuildRequest MakeBuildRequest(const BuildChoices& choices) {
    return BuildRequest{.hqText = choices.hqText,
                        .limits = choices.limits,
                        .seed = choices.seed,
                        .order = choices.order,
                        .rules = choices.rules,
                        .keep = choices.keep};
}

// Rules and keep stay at their BuildChoices defaults, so a caller needing either must use the
// other overload.
BuildRequest MakeBuildRequest(std::string hqText, const std::array<std::int32_t, 5>& limits,
                              std::uint32_t seed, NameOrder order) {
    return MakeBuildRequest(BuildChoices{
        .hqText = std::move(hqText), .limits = limits, .seed = seed, .order = std::move(order)});
}

// Without a deck count, every error gives the general build message with its own text as detail.
// With one, a BuildError that has a summary leads with that summary and the note that no deck was
// saved.
BuildFailureMessage DescribeBuildFailure(const std::exception& error, const BuildChoices& choices) {
    const auto* build = dynamic_cast<const BuildError*>(&error);
    if (choices.decks && build == nullptr) {
        return {.text = error.what(), .detail = {}};
    }
    // Here build is not null whenever decks is set, because the branch above has already returned
    // for other errors.
    if (choices.decks && !build->summary().empty()) {
        return {.text = build->summary() + " " + std::string(kNoDeckSavedMessage),
                .detail = error.what()};
    }
    return {.text = std::string(kBuildProblemMessage), .detail = error.what()};
}

}  // namespace mervick
