/*
 * Builds card records and deck-list text for tests. Card lists are sorted for lookup before they
 * are returned or written, so their order may differ from the order given.
 */
#include "card_fixtures.h"

#include <mervick/cards/global.h>
#include <mervick/files/file_writer.h>

namespace mervick::testing {

tools::CardFields PassingCard(std::string name, char type) {
    tools::CardFields card;
    card.name = std::move(name);
    card.cardType = type;
    // These four fields are text, while stealth and perception are single characters.
    card.hp = card.firepower = card.armor = card.cyberAffinity = "2";
    card.stealth = card.perception = '1';
    return card;
}

tools::CardFields CardWithStatistics(std::string name, char type, char statistic) {
    tools::CardFields card;
    card.name = std::move(name);
    card.cardType = type;
    card.hp = card.firepower = card.armor = card.cyberAffinity = std::string(1, statistic);
    card.stealth = card.perception = statistic;
    return card;
}

std::vector<tools::CardFields> FixtureCards(const std::vector<FixtureCard>& cards) {
    std::vector<tools::CardFields> fields;
    for (const FixtureCard& card : cards) {
        fields.push_back(CardWithStatistics(card.name, card.type, '1'));
        // Overrides the '1' just set, so hp can have several digits.
        fields.back().hp = card.hp;
    }
    tools::SortForLookup(fields);
    return fields;
}

void WriteCardData(const std::filesystem::path& path, std::vector<tools::CardFields> cards) {
    // `cards` is a copy, so the caller's order stays as it was.
    tools::SortForLookup(cards);
    ReplaceFile(path, tools::CardDataBytes(cards));
}

std::filesystem::path UseCards(const ScratchDir& dir, Global& global,
                               std::vector<tools::CardFields> cards) {
    const std::filesystem::path path = dir / "CardStat.Dat";
    // Written before `global` learns the path, so the path names a finished file.
    WriteCardData(path, std::move(cards));
    global.SetCardDataPath(path);
    return path;
}

std::string DeckListBytes(const std::vector<DeckListEntry>& entries) {
    std::string bytes;
    for (const DeckListEntry& entry : entries) {
        // A count of 3 and the name `Foo` give `3<TAB>Foo<CR><LF>`.
        bytes += std::to_string(entry.count) + "\t" + entry.name + "\r\n";
    }
    return bytes;
}

}  // namespace mervick::testing
