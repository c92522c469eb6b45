/*
 * Loads a deck list into a selection and packs build inputs into a request. Loading resets the
 * settings, reads the list, lets the caller adjust the settings and counts last, so the counts
 * reflect that adjustment.
 */
#include <utility>

#include <mervick/commands.h>
#include <mervick/deck_list.h>
#include <mervick/errors.h>
#include <mervick/file_io.h>
#include <mervick/global.h>
#include <mervick/system_error.h>

namespace mervick {

LoadedSelection LoadSelectionFile(const std::filesystem::path& path, RefineSettings& settings,
                                  Global& global,
                                  const std::function<void(RefineSettings&)>& adjust) {
    const std::string shown = PathForMessage(path);
    LoadedSelection loaded;
    try {
        InputStream file = OpenDeckListFile(path);
        // Comes after the open, so a file that cannot be opened leaves the caller's settings as
        // they were; a later failure leaves them reset.
        ResetRefineSettings(settings);
        DeckListReader reader(file, shown);
        // One read of the card data file serves the load and its counts.
        CardData cards(global);
        try {
            LoadSelection(reader, cards, loaded.selection, loaded.cardList, loaded.hqChoices);
        } catch (const ConversionError& error) {
            // The reader is declared outside this try, so its line number can still be asked for
            // here.
            throw DeckFileError(
                shown, "line " + std::to_string(reader.LineNumber()) + ": " + error.what());
        }
        if (adjust) {
            adjust(settings);
        }
        loaded.available = CountTypesWithCopies(loaded.selection, settings, cards);
    } catch (const DeckFileError&) {
        // Passed on unchanged, keeping the line number added above; this handler must stand before
        // the one for Error.
        throw;
    } catch (const Error& error) {
        throw DeckFileError(shown, error.what());
    }
    return loaded;
}

BuildRequest MakeBuildRequest(std::string hqText, const std::array<std::int32_t, 5>& limits,
                              std::uint32_t seed, NameOrder order) {
    BuildRequest request;
    request.hqText = std::move(hqText);
    request.limits = limits;
    request.seed = seed;
    request.order = std::move(order);
    return request;
}

}  // namespace mervick
