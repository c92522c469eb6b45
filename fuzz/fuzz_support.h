#pragma once
// Small helpers shared by the fuzz targets: the card set they start from
// (made with the card data writer) and a private folder that lives for the
// whole fuzzing process.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include <mervick/cards/card_record.h>
#include <mervick/cards/global.h>

#include "card_writer.h"

namespace mervick::fuzz {

/// A card as the harnesses use it: every statistic 1 or more, so the
/// default settings let it pass unless a test narrows them.
inline tools::CardFields Card(std::string name, char type) {
    tools::CardFields card;
    card.name = std::move(name);
    card.cardType = type;
    card.hp = "3";
    card.firepower = "2";
    card.armor = "1";
    card.stealth = '1';
    card.perception = '1';
    card.cyberAffinity = "1";
    card.covertCost = "1";
    return card;
}

/// The records sorted by name in the lookup's own byte order.
inline std::string CardFileBytes(std::vector<tools::CardFields> cards) {
    tools::SortForLookup(cards);
    return tools::CardDataBytes(cards);
}

/// A folder of this process's own, removed at exit.
class ScratchDir final {
public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mervick-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::abort();
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The hostile names every harness offers: markup, quotes, TABs, control
/// bytes, high bytes, a 45-byte name and names that differ only in case.
inline std::vector<tools::CardFields> HostileCardSet() {
    std::vector<tools::CardFields> cards;
    for (const auto& [name, type] :
         std::vector<std::pair<std::string, char>>{{"Alpha", 'A'},
                                                   {"alpha", 'A'},
                                                   {"Alpha ", 'B'},
                                                   {"<b>Bold</b> & \"Co\"", 'A'},
                                                   {"Tab\there", 'E'},
                                                   {std::string("Ctl\x01\x1f\x7f", 6), 'I'},
                                                   {"\x80\xa0\xff High", 'P'},
                                                   {std::string(45, 'L'), 'A'},
                                                   {"Quote's-End.", 'B'},
                                                   {"HQ One", 'H'},
                                                   {"HQ Two", 'H'},
                                                   {"Odd Type", 'z'},
                                                   {"Zeta", 'E'}}) {
        cards.push_back(Card(name, type));
    }
    tools::CardFields base = Card("Reactor", 'B');
    base.militaryProduced = 'Y';
    cards.push_back(base);
    tools::CardFields program = Card("Worm", 'P');
    program.cyberAffinity = "5";
    cards.push_back(program);
    return cards;
}

}  // namespace mervick::fuzz
