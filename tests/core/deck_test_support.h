#pragma once
// Small card data fixtures for the deck generation tests: a private folder
// that disappears with the test, and a card data file written into it.

#include <card_writer.h>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <vector>

#include <mervick/global.h>

namespace mervick::testing {

class TempDir final {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mervick-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

/// A card of `type` that passes its filter under the default settings.
inline tools::CardFields Passing(std::string name, char type) {
    tools::CardFields card;
    card.name = std::move(name);
    card.cardType = type;
    card.hp = card.firepower = card.armor = card.cyberAffinity = "2";
    card.stealth = card.perception = '1';
    return card;
}

/// Writes the cards (sorted for lookup) as the card data file of `global`.
inline void UseCards(const TempDir& dir, Global& global, std::vector<tools::CardFields> cards) {
    tools::SortForLookup(cards);
    const std::filesystem::path path = dir / "CardStat.Dat";
    tools::WriteFileBytes(path, tools::CardDataBytes(cards));
    global.SetCardDataPath(path);
}

}  // namespace mervick::testing
