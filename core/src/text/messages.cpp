#include <algorithm>

#include <mervick/commands/build_command.h>
#include <mervick/deck/deck_rules.h>
#include <mervick/files/system_error.h>
#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>

namespace mervick {

namespace {

/// An ellipsis, beyond the single bytes of a message: as wide text.
constexpr std::string_view kEllipsis = "\x0E\xE2\x80\xA6\x0F";

}  // namespace

std::string SavedDecksMessage(std::size_t count, const std::filesystem::path& folder) {
    return "Saved " + std::to_string(count) + " decks to " + QuotedPath(folder);
}

std::string SeedNote(std::uint32_t seed) {
    return " (seed " + std::to_string(seed) + ")";
}

std::string ReplaceDecksQuestion(const std::vector<std::filesystem::path>& existing,
                                 const std::filesystem::path& folder) {
    std::string names;
    for (const std::filesystem::path& path : existing) {
        names += (names.empty() ? "" : ", ") + PathForMessage(path.filename());
    }
    const bool one = existing.size() == 1;
    return names + (one ? " already exists in " : " already exist in ") + QuotedPath(folder) +
           (one ? ". Replace it?" : ". Replace them?");
}

std::string CopyBuildCommandCaption(CommandShell shell, std::optional<std::uint32_t> seed) {
    std::string caption = shell == CommandShell::Posix ? "&Copy Build Command"
                          : shell == CommandShell::PowerShell
                              ? "&Copy Build Command for PowerShell"
                              : "Copy Build Command for Command &Prompt";
    return seed ? caption + SeedNote(*seed) : caption;
}

std::string RulesInForceLine(const DeckRules& rules) {
    std::string parts;
    if (rules.maxCopies) {
        parts = "at most " + std::to_string(*rules.maxCopies) +
                (*rules.maxCopies == 1 ? " copy" : " copies") + " of a card";
    }
    if (rules.startFrom) {
        parts += (parts.empty() ? "" : "; ") + std::string("starting from ") +
                 QuotedPath(rules.startFrom->file.filename());
    }
    return parts.empty() ? std::string()
                         : "Rules: " + parts + " (Deck > Rules" + std::string(kEllipsis) + ")";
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

std::string EscapeControlBytes(std::string_view bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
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
    for (std::size_t start = 0; start <= text.size();) {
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

namespace {

bool IsPlainDecimal(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string OutsideRange(std::string_view value, std::int64_t lowest, std::int64_t highest) {
    return (IsPlainDecimal(value) ? std::string(value) : Quoted(value)) + " is outside " +
           std::to_string(lowest) + ".." + std::to_string(highest);
}

}  // namespace mervick
