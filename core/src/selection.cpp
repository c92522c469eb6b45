/*
 * Reads a deck list line by line and sorts the cards it names into lists by type with running
 * totals, a headquarters list and a flat list of formatted lines. LoadSelection drives the loop:
 * the reader looks each name up in the card data, DrawTypeOf maps the found record's letter to a
 * type, and that type's Index picks the list and total to update. The headquarters choices are
 * built after the loop, from the finished list.
 */
#include <utility>

#include <mervick/deck_list.h>
#include <mervick/global.h>
#include <mervick/selection.h>

namespace mervick {

std::string_view TypeName(DrawType type) {
    switch (type) {
        case DrawType::Asset:
            return "asset";
        case DrawType::Base:
            return "base";
        case DrawType::Enhancement:
            return "enhancement";
        case DrawType::Intervention:
            return "intervention";
        case DrawType::Program:
            return "program";
    }
    return "";
}

char TypeLetter(DrawType type) {
    switch (type) {
        case DrawType::Asset:
            return card_type::kAsset;
        case DrawType::Base:
            return card_type::kBase;
        case DrawType::Enhancement:
            return card_type::kEnhancement;
        case DrawType::Intervention:
            return card_type::kIntervention;
        case DrawType::Program:
            return card_type::kProgram;
    }
    return '\0';
}

namespace {

// Inverts TypeLetter by trying it on each entry of kDrawTypes, so the letters are written down
// once. Null means no draw type has this letter.
const DrawType* DrawTypeOf(char letter) {
    for (const DrawType& type : kDrawTypes) {
        if (TypeLetter(type) == letter) {
            return &type;
        }
    }
    return nullptr;
}

}  // namespace

// If reading throws partway, cardList and selection hold the lines read so far, while hqChoices
// still has its previous value.
void LoadSelection(DeckListReader& reader, CardData& cards, Selection& selection,
                   std::vector<std::string>& cardList, HqChoices& hqChoices) {
    cardList.clear();
    selection = Selection{};

    while (!reader.AtEnd()) {
        DeckLineRead line = reader.ReadDeckLine(cards);
        if (!line.found) {
            continue;
        }
        // The lookup found a record whose whole `Name` equals the line's
        // name byte for byte, so the line's copy is the card's full name.
        std::string name = std::move(line.name);
        const char letter = cards.Current().CardType();
        // Must come before the name is moved into an entry below.
        cardList.push_back(FormatDeckLine(line.count, name));
        if (const DrawType* type = DrawTypeOf(letter)) {
            const std::size_t index = Index(*type);
            selection.lists[index].push_back(CardEntry{line.count, std::move(name)});
            // Totals wrap like the signed 32-bit sums they are, without the
            // undefined behaviour of a signed overflow.
            selection.totals[index] =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(selection.totals[index]) +
                                          static_cast<std::uint32_t>(line.count));
        } else if (letter == card_type::kHeadquarters) {
            // A headquarters line adds one entry of count 1, whatever count the line gives.
            selection.hqList.push_back(CardEntry{1, std::move(name)});
        }
    }

    HqChoices choices;
    // Entry 0 is never offered: a list of three entries gives four rows, the two fixed ones and
    // then entries 1 and 2.
    if (selection.hqList.size() > 1) {
        choices.items = {std::string(kRandomHq), std::string(kNormalHq)};
        for (std::size_t i = 1; i < selection.hqList.size(); ++i) {
            choices.items.push_back(selection.hqList[i].name);
        }
    }
    hqChoices = std::move(choices);
}

}  // namespace mervick
