#pragma once
// Small helpers shared by the fuzz targets: a raw card record maker (the
// harnesses must also build records no well-behaved writer would) and a
// private folder that lives for the whole fuzzing process.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <mervick/card_record.h>
#include <mervick/global.h>

namespace mervick::fuzz {

/// The fields of one record as the file stores them: texts are written with
/// their own length, so a caller may pass a blank or over-long statistic.
struct RawCard final {
    std::string name;
    char rarity = 'C';
    char type = 'A';
    std::string hp = "3";
    std::string firepower = "2";
    std::string armor = "1";
    char stealth = '1';
    char perception = '1';
    std::string cyberAffinity = "1";
    std::string militaryCost = "0";
    std::string covertCost = "1";
    std::string cyberopsCost = "0";
    char militaryProduced = ' ';
    char covertProduced = ' ';
    char cyberopsProduced = ' ';
};

inline void PutShortText(std::vector<unsigned char>& record, std::size_t offset,
                         std::string_view text, std::size_t capacity) {
    record[offset] = static_cast<unsigned char>(text.size());
    std::memcpy(record.data() + offset + 1, text.data(), std::min(text.size(), capacity));
}

inline std::vector<unsigned char> RecordBytes(const RawCard& card) {
    std::vector<unsigned char> r(kRecordSize, 0);
    PutShortText(r, layout::kName, card.name, kNameCapacity);
    r[layout::kRarity] = static_cast<unsigned char>(card.rarity);
    r[layout::kCardType] = static_cast<unsigned char>(card.type);
    PutShortText(r, layout::kHp, card.hp, 2);
    PutShortText(r, layout::kFirepower, card.firepower, 2);
    PutShortText(r, layout::kArmor, card.armor, 2);
    r[layout::kStealth] = static_cast<unsigned char>(card.stealth);
    r[layout::kPerception] = static_cast<unsigned char>(card.perception);
    PutShortText(r, layout::kCyberAffinity, card.cyberAffinity, 2);
    PutShortText(r, layout::kMilitaryCost, card.militaryCost, 2);
    PutShortText(r, layout::kCovertCost, card.covertCost, 2);
    PutShortText(r, layout::kCyberopsCost, card.cyberopsCost, 1);
    r[layout::kMilitaryProduced] = static_cast<unsigned char>(card.militaryProduced);
    r[layout::kCovertProduced] = static_cast<unsigned char>(card.covertProduced);
    r[layout::kCyberopsProduced] = static_cast<unsigned char>(card.cyberopsProduced);
    return r;
}

/// The records sorted by name in the lookup's own byte order.
inline std::string CardFileBytes(std::vector<RawCard> cards) {
    std::sort(cards.begin(), cards.end(), [](const RawCard& a, const RawCard& b) {
        return detail::CompareNames(a.name, b.name) < 0;
    });
    std::string bytes;
    for (const RawCard& card : cards) {
        const auto record = RecordBytes(card);
        bytes.append(record.begin(), record.end());
    }
    return bytes;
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
inline std::vector<RawCard> HostileCardSet() {
    std::vector<RawCard> cards;
    auto add = [&](std::string name, char type) {
        RawCard card;
        card.name = std::move(name);
        card.type = type;
        cards.push_back(card);
    };
    add("Alpha", 'A');
    add("alpha", 'A');
    add("Alpha ", 'B');
    add("<b>Bold</b> & \"Co\"", 'A');
    add("Tab\there", 'E');
    add(std::string("Ctl\x01\x1f\x7f", 6), 'I');
    add("\x80\xa0\xff High", 'P');
    add(std::string(45, 'L'), 'A');
    add("Quote's-End.", 'B');
    add("HQ One", 'H');
    add("HQ Two", 'H');
    add("Odd Type", 'z');
    add("Zeta", 'E');
    RawCard base;
    base.name = "Reactor";
    base.type = 'B';
    base.militaryProduced = 'Y';
    cards.push_back(base);
    RawCard program;
    program.name = "Worm";
    program.type = 'P';
    program.cyberAffinity = "5";
    cards.push_back(program);
    return cards;
}

}  // namespace mervick::fuzz
