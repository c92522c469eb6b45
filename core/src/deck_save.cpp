#include <mervick/deck_save.h>
#include <mervick/file_writer.h>

namespace mervick {

std::string DeckFileLine(const std::string& deckLine) {
    constexpr std::size_t kCountWidth = 5;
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
