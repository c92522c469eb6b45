#include <mervick/deck_save.h>
#include <mervick/errors.h>
#include <mervick/file_writer.h>
#include <mervick/messages.h>

namespace mervick {
namespace {

constexpr std::size_t kCountWidth = 5;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Whether the count runs past its five-character field ("100000Alpha"):
/// cutting it there would save another count and a changed name.
bool CountOverflows(std::string_view deckLine) {
    if (deckLine.size() <= kCountWidth || !IsDigit(deckLine[kCountWidth])) {
        return false;
    }
    for (std::size_t i = 0; i < kCountWidth; ++i) {
        const char c = deckLine[i];
        if (!IsDigit(c) && !(i == 0 && (c == '-' || c == '+'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string DeckFileLine(const std::string& deckLine) {
    if (CountOverflows(deckLine)) {
        throw FormatError("the count of " + Quoted(deckLine) +
                          " does not fit a deck list's five-character count field");
    }
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::string_view count = std::string_view(deckLine).substr(0, kCountWidth);
    while (!count.empty() && isBlank(count.front())) {
        count.remove_prefix(1);
    }
    while (!count.empty() && isBlank(count.back())) {
        count.remove_suffix(1);
    }
    std::string line(count);
    line += '\t';
    if (deckLine.size() > kCountWidth) {
        line.append(deckLine, kCountWidth);
    }
    line += "\r\n";
    return line;
}

std::string DeckFileBytes(const std::vector<std::string>& deckLines) {
    std::string bytes;
    for (const std::string& deckLine : deckLines) {
        bytes += DeckFileLine(deckLine);
    }
    return bytes;
}

void SaveDeckFile(const std::filesystem::path& path, const std::vector<std::string>& deckLines) {
    ReplaceFile(path, DeckFileBytes(deckLines));
}

}  // namespace mervick
