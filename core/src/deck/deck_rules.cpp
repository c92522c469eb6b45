/*
 * Turns a start deck file and the kept copies into the cards that a deck begins with.
 * ReadStartDeck parses the file without looking at the selection, and the lines are matched
 * against it later. PlaceStartCards first merges the kept copies into the start lines, while
 * PlaceStartDeck handles the file's lines alone; both end in PlaceLines, which groups the lines by
 * card type and throws a BuildError at the first one that breaks a rule. Lines carry their number
 * and kept mark along so that messages can point to them.
 */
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
            // Caught inside the loop, where the line number is known; the outer handler adds the
            // file but no line.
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
            // A count of 0 is dropped without an error, unlike a negative one.
            if (line.count > 0) {
                deck.lines.push_back(
                    StartLine{reader.LineNumber(), line.count, std::move(line.name)});
            }
        }
    } catch (const DeckFileError&) {
        // These already name the file, and the handler below would put it in front a second time.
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
    // Sums the entries with a count above 0, whether or not the filters pass them; it stays 0 for
    // a headquarters.
    std::int64_t copies = 0;
};

using Holdings = std::unordered_map<std::string_view, Holding>;

Holdings HeldCards(const Selection& selection) {
    Holdings held;
    for (const DrawType type : kDrawTypes) {
        for (const CardEntryRef entry : selection.List(type)) {
            Holding& holding = held[entry.name];
            holding.type = type;
            // A listed card with no copies is still entered, so the message says that the
            // selection holds 0 and not that the card is missing.
            if (entry.count > 0) {
                holding.copies += entry.count;
            }
        }
    }
    // Entry 0 is the normal headquarters, which has no card to place. try_emplace leaves a name
    // that is also a drawable card as that card.
    for (std::size_t i = 1; i < selection.hqList.size(); ++i) {
        held.try_emplace(selection.hqList[i].name, Holding{});
    }
    return held;
}

/// Places `lines` (start lines, kept ones or both) by PlaceStartDeck's
/// rules; `file` is the start deck's, for the messages.
StartCards PlaceLines(const std::vector<StartLine>& lines, const Holdings& held,
                      std::optional<std::int32_t> maxCopies, std::int32_t decks,
                      const std::filesystem::path& file, std::string_view typedHq) {
    const auto fail = [&file](const StartLine& line, const std::string& why) {
        return BuildError(StartLinePlace(line, file) + ": " +
                          (line.kept ? std::string() : Quoted(line.name) + ": ") + why);
    };
    const Holding headquarters{};
    StartCards placed;
    std::unordered_map<std::string_view, std::int64_t> taken;
    for (const StartLine& line : lines) {
        const auto found = held.find(line.name);
        // A kept line may also name the headquarters typed in the request, which need not be in
        // the selection; it is then placed as a headquarters.
        if (found == held.end() && !(line.kept && !typedHq.empty() && line.name == typedHq)) {
            throw fail(line, "the card is not in the selection");
        }
        const Holding& holding = found == held.end() ? headquarters : found->second;
        if (!holding.type) {
            if (placed.hq) {
                throw fail(line, "a second headquarters; a deck has one (the first is " +
                                     (placed.hq->kept || line.kept
                                          ? StartLinePlace(*placed.hq, file)
                                          : "on line " + std::to_string(placed.hq->line)) +
                                     ")");
            }
            if (line.count != 1) {
                throw fail(
                    line, std::to_string(line.count) + " copies of a headquarters; a deck has one");
            }
            placed.hq = line;
            continue;
        }
        // A running total over the card's lines: with a cap of 3, two lines of 2 copies fail at
        // the second, with 4.
        const std::int64_t inDeck = taken[line.name] += line.count;
        if (maxCopies && inDeck > *maxCopies) {
            throw fail(line, std::to_string(inDeck) + " copies in all, above the cap of " +
                                 std::to_string(*maxCopies) + " per card");
        }
        // Each deck needs its own start copies, so 2 copies in 3 decks need 6, and a selection
        // holding 5 is refused.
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

/// The kept copies as start lines, numbered in their order.
std::vector<StartLine> KeptLines(const std::vector<CardEntry>& keep) {
    std::vector<StartLine> kept;
    for (const CardEntry& entry : keep) {
        // Built before the check so that the error can name the entry; numbering starts at 1.
        StartLine line{static_cast<std::int64_t>(kept.size()) + 1, entry.count, entry.name, true};
        if (entry.count < 1) {
            throw BuildError(StartLinePlace(line, {}) + ": a kept card needs a count above 0");
        }
        kept.push_back(std::move(line));
    }
    return kept;
}

/// The start lines and the kept ones together: per card, the lines of
/// whichever holds more copies, the start deck's on a tie.
std::vector<StartLine> MergeKept(const std::vector<StartLine>& start,
                                 const std::vector<StartLine>& kept) {
    std::unordered_map<std::string_view, std::int64_t> startCopies;
    std::unordered_map<std::string_view, std::int64_t> keptCopies;
    for (const StartLine& line : start) {
        startCopies[line.name] += line.count;
    }
    for (const StartLine& line : kept) {
        keptCopies[line.name] += line.count;
    }
    // One side supplies a card's lines, so the copies are not added up: 2 in the start deck and 3
    // kept give 3, and 2 against 2 keeps the start deck's lines. A card found among the kept ones
    // alone meets a count of 0 and wins. A headquarters on both sides ties at 1 copy each and so
    // does not count as a second one.
    const auto keptWins = [&](const std::string& name) {
        const auto found = keptCopies.find(name);
        return found != keptCopies.end() && found->second > startCopies[name];
    };
    std::vector<StartLine> merged;
    for (const StartLine& line : start) {
        if (!keptWins(line.name)) {
            merged.push_back(line);
        }
    }
    for (const StartLine& line : kept) {
        if (keptWins(line.name)) {
            merged.push_back(line);
        }
    }
    return merged;
}

}  // namespace

std::string StartLinePlace(const StartLine& line, const std::filesystem::path& file) {
    // A kept copy has no file line, so its count and name identify it.
    if (line.kept) {
        return "kept " + Quoted(std::to_string(line.count) + " " + line.name);
    }
    return "deck to start from " + QuotedPath(file) + ", line " + std::to_string(line.line);
}

StartCards PlaceStartDeck(const StartDeck& start, const Selection& selection,
                          std::optional<std::int32_t> maxCopies, std::int32_t decks) {
    return PlaceLines(start.lines, HeldCards(selection), maxCopies, decks, start.file, {});
}

StartCards PlaceStartCards(const DeckRules& rules, const std::vector<CardEntry>& keep,
                           const Selection& selection, std::int32_t decks,
                           std::string_view hqText) {
    const std::vector<StartLine> kept = KeptLines(keep);
    const std::vector<StartLine> noLines;
    const std::vector<StartLine>& start = rules.startFrom ? rules.startFrom->lines : noLines;
    // The empty path shows in no message: without a start deck the lines are kept ones, and
    // StartLinePlace leaves the file out for those.
    const std::filesystem::path file = rules.startFrom ? rules.startFrom->file : "";
    // The two special choices are not card names, so a kept line must not match them.
    const std::string_view typedHq = hqText == kNormalHq || hqText == kRandomHq ? "" : hqText;
    return PlaceLines(kept.empty() ? start : MergeKept(start, kept), HeldCards(selection),
                      rules.maxCopies, decks, file, typedHq);
}

}  // namespace mervick
