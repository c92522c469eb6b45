/*
 * Composes the sentences, notes and labels shown to the player and the escapes that keep foreign
 * text readable inside them. EscapeControlBytes is the base: Quoted adds quotes and doubled
 * backslashes to it, and OutsideRange uses Quoted for a value that is not a plain number. The
 * messages that name a path use EscapeMessageControlBytes instead, which leaves marked runs of
 * wide text whole. The functions share no state and return new strings.
 */
#include <algorithm>

#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>

namespace mervick {

std::string SeedNote(std::uint32_t seed) {
    return " (seed " + std::to_string(seed) + ")";
}

std::string StartHeadquartersNote(std::string_view headquarters) {
    return std::string(headquarters) +
           " from the deck to start from is the deck's headquarters: the HQ choice is not used.";
}

std::string CopyCapMessage(std::string_view problem) {
    return "Copies of one card: " + std::string(problem);
}

std::string InvalidDeckFileMessage(std::string_view path) {
    return "File '" + EscapeMessageControlBytes(path) + "' is not a valid deck file.";
}

std::string RecentSelectionGoneMessage(std::string_view path) {
    return "The selection '" + EscapeMessageControlBytes(path) +
           "' is no longer there; it was taken off the recent selections.";
}

std::string RecentSelectionsNotKeptLine(std::string_view problem) {
    return "mervick: the recent selections are not remembered: " + std::string(problem);
}

std::string EscapeControlBytes(std::string_view bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // As a plain char, a byte from 0x80 up may be negative and would fail the test below. Such
        // bytes pass unchanged, and so does a backslash, which Quoted doubles.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        out += '\\';
        switch (byte) {
            case 0x00:
                out += '0';
                break;
            case '\t':
                out += 't';
                break;
            case '\n':
                out += 'n';
                break;
            case '\r':
                out += 'r';
                break;
            // The two halves of the byte give the two digits: 0x1B becomes \x1B.
            default:
                out += 'x';
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
                break;
        }
    }
    return out;
}

std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    quoted.reserve(text.size() + 2);
    // `start` may equal the size after a backslash at the very end. The round then adds an empty
    // piece and leaves the loop.
    for (std::size_t start = 0; start <= text.size();) {
        // min turns npos into the size, so the last piece ends where the text ends. Backslashes
        // are cut out before escaping, or those the escapes add would be doubled as well.
        const std::size_t backslash = std::min(text.find('\\', start), text.size());
        quoted += EscapeControlBytes(text.substr(start, backslash - start));
        if (backslash == text.size()) {
            break;
        }
        quoted += "\\\\";
        start = backslash + 1;
    }
    quoted += "'";
    return quoted;
}

std::string ResourceRowLabel(bool produced, std::string_view resource) {
    return (produced ? "Produces " : "Costs ") + std::string(resource);
}

std::string StatisticChartTitle(std::string_view typeName, std::string_view field) {
    std::string title(typeName);
    // Only ASCII letters are changed, whatever the locale.
    if (!title.empty() && title.front() >= 'a' && title.front() <= 'z') {
        title.front() = static_cast<char>(title.front() - 'a' + 'A');
    }
    // The filters' field names, as a player reads them.
    if (field == "Hp") {
        // The general way below would lower this to "hp", and the next name to one word,
        // "cyberaffinity".
        return title + " HP";
    }
    if (field == "CyberAffinity") {
        return title + " cyber affinity";
    }
    std::string words(field);
    std::transform(words.begin(), words.end(), words.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return title + " " + words;
}

std::string SpreadNote(std::string_view side, std::int64_t copies, std::int32_t least,
                       std::int32_t median, std::int32_t greatest) {
    std::string note = std::string(side) + ": ";
    // Without copies there is no least, median or greatest to show, so the three numbers are not
    // used.
    if (copies <= 0) {
        return note + "no copies";
    }
    return note + "least " + std::to_string(least) + ", median " + std::to_string(median) +
           ", greatest " + std::to_string(greatest);
}

std::string CostSumsNote(std::string_view side,
                         const std::vector<std::pair<std::string_view, std::int64_t>>& sums) {
    std::string note = std::string(side) + ": cost sums";
    const char* separator = " ";
    for (const auto& [name, sum] : sums) {
        // The first pair follows a space and later ones a comma: "A: cost sums x 3, y 5". With no
        // sums the note ends after "cost sums".
        note += separator + std::string(name) + " " + std::to_string(sum);
        separator = ", ";
    }
    return note;
}

namespace {

bool IsPlainDecimal(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    // Checked after the sign is off, so "+5" and "-12" pass while "-" and an empty text do not.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string OutsideRange(std::string_view value, std::int64_t lowest, std::int64_t highest) {
    // A number stands bare, as in "12 is outside 1..10". Anything else is quoted, which shows an
    // empty value as '' and escapes control bytes.
    return (IsPlainDecimal(value) ? std::string(value) : Quoted(value)) + " is outside " +
           std::to_string(lowest) + ".." + std::to_string(highest);
}

}  // namespace mervick
