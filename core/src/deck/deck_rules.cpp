#include <string_view>
#include <unordered_map>

#include <mervick/deck/deck_rules.h>
#include <mervick/files/file_io.h>
#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>
#include <mervick/selection/deck_list.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>

namespace mervick {

StartDeck ReadStartDeck(const std::filesystem::path& path) {
    StartDeck deck;
    deck.file = path;
    const std::filesystem::path full = LoadedPath(path);
    const std::string shown = PathForMessage(full);
    try {
        InputStream file = OpenDeckListFile(OpenedPath(path), full);
        DeckListReader reader(file, shown);
        while (!reader.AtEnd()) {
            DeckLineText line;
            try {
                line = reader.ReadDeckLineText();
            } catch (const ConversionError& error) {
                throw DeckFileError(
                    shown, "line " + std::to_string(reader.LineNumber()) + ": " + error.what());
            }
            if (line.count < 0) {
                throw DeckFileError(shown, "line " + std::to_string(reader.LineNumber()) +
                                               ": count " + std::to_string(line.count) + " of " +
                                               Quoted(line.name) +
                                               ": a deck to start from needs counts above 0");
            }
            if (line.count > 0) {
                deck.lines.push_back(
                    StartLine{reader.LineNumber(), line.count, std::move(line.name)});
            }
        }
    } catch (const DeckFileError&) {
        throw;
    } catch (const Error& error) {
        throw DeckFileError(shown, error.what());
    }
    return deck;
}

Problem CheckCopyCap(std::int32_t maxCopies) {
    if (maxCopies < kLowestCopyCap || maxCopies > kHighestCopyCap) {
        return Problem(OutsideRange(std::to_string(maxCopies), kLowestCopyCap, kHighestCopyCap));
    }
    return {};
}

bool StartCards::Empty() const {
    if (hq) {
        return false;
    }
    for (const auto& typeLines : lines) {
        if (!typeLines.empty()) {
            return false;
        }
    }
    return true;
}

namespace {

/// Where a start deck's card is in the selection, and how many copies its
/// drawable entries hold.
struct Holding final {
    std::optional<DrawType> type;  ///< none: a headquarters card
    std::int64_t copies = 0;
};

}  // namespace

StartCards PlaceStartDeck(const StartDeck& start, const Selection& selection,
                          std::optional<std::int32_t> maxCopies, std::int32_t decks) {
    std::unordered_map<std::string_view, Holding> held;
    for (const DrawType type : kDrawTypes) {
        for (const CardEntryRef entry : selection.List(type)) {
            Holding& holding = held[entry.name];
            holding.type = type;
            if (entry.count > 0) {
                holding.copies += entry.count;
            }
        }
    }
    for (std::size_t i = 1; i < selection.hqList.size(); ++i) {
        held.try_emplace(selection.hqList[i].name, Holding{});
    }

    const std::string file = "deck to start from " + QuotedPath(start.file);
    const auto fail = [&file](const StartLine& line, const std::string& why) {
        return BuildError(file + ", line " + std::to_string(line.line) + ": " + Quoted(line.name) +
                          ": " + why);
    };
    StartCards placed;
    std::unordered_map<std::string_view, std::int64_t> taken;
    for (const StartLine& line : start.lines) {
        const auto found = held.find(line.name);
        if (found == held.end()) {
            throw fail(line, "the card is not in the selection");
        }
        const Holding& holding = found->second;
        if (!holding.type) {
            if (placed.hq) {
                throw fail(line, "a second headquarters; a deck has one (the first is on line " +
                                     std::to_string(placed.hq->line) + ")");
            }
            if (line.count != 1) {
                throw fail(
                    line, std::to_string(line.count) + " copies of a headquarters; a deck has one");
            }
            placed.hq = line;
            continue;
        }
        const std::int64_t inDeck = taken[found->first] += line.count;
        if (maxCopies && inDeck > *maxCopies) {
            throw fail(line, std::to_string(inDeck) + " copies in all, above the cap of " +
                                 std::to_string(*maxCopies) + " per card");
        }
        if (inDeck * decks > holding.copies) {
            throw fail(line, (decks > 1 ? std::to_string(inDeck) + " copies in each of " +
                                              std::to_string(decks) + " decks"
                                        : std::to_string(inDeck) + " copies") +
                                 ", the selection holds " + std::to_string(holding.copies));
        }
        const std::size_t index = Index(*holding.type);
        placed.lines[index].push_back(line);
        placed.counts[index] += line.count;
    }
    return placed;
}

}  // namespace mervick
