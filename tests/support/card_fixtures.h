#pragma once
// The one card-record builder and deck-list writer of the tests: cards that
// pass their filter under the default settings, written as a card data file
// with the real card data writer, and deck lists in the file's own format.

#include <card_writer.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "scratch_dir.h"

namespace mervick {
class Global;
}

namespace mervick::testing {

/// A card of `type` that passes its filter under the default settings: every
/// statistic 2 (stealth and perception 1), no cost, no production.
tools::CardFields PassingCard(std::string name, char type = 'A');

/// A card of `type` whose every statistic is the one digit `statistic`.
tools::CardFields CardWithStatistics(std::string name, char type, char statistic);

/// A card of a window test's card data: every statistic 1 but its Hp.
struct FixtureCard final {
    std::string name;
    char type = 'A';
    std::string hp = "1";
};

/// `cards` as card records (CardWithStatistics of '1' with their Hp), sorted
/// for lookup.
std::vector<tools::CardFields> FixtureCards(const std::vector<FixtureCard>& cards);

/// Writes `cards` (sorted for lookup) as `path`, a card data file.
void WriteCardData(const std::filesystem::path& path, std::vector<tools::CardFields> cards);

/// WriteCardData into the folder's CardStat.Dat, then made the card data file of `global`.
std::filesystem::path UseCards(const ScratchDir& dir, Global& global,
                               std::vector<tools::CardFields> cards);

/// One line of a deck list file.
struct DeckListEntry final {
    std::int32_t count = 0;
    std::string name;
};

/// The bytes of a deck list file: "count<TAB>name<CR><LF>" per entry.
std::string DeckListBytes(const std::vector<DeckListEntry>& entries);

}  // namespace mervick::testing
