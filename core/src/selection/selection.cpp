#include <limits>
#include <utility>

#include <mervick/cards/global.h>
#include <mervick/selection/deck_list.h>
#include <mervick/selection/selection.h>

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

const DrawType* DrawTypeOf(char letter) {
    for (const DrawType& type : kDrawTypes) {
        if (TypeLetter(type) == letter) {
            return &type;
        }
    }
    return nullptr;
}

/// Adds a line to a type's list. A count or a build looks a list up entry
/// by entry, so the lines of a run of one card ask for one name again and
/// again: the first line's lookup resumes after the card found before it and
/// may find a later record of that name (a file holding a name twice), but
/// every later line asks for the name just asked for, starts at record 0 and
/// finds the record the line before it found (or fails as it failed). Those
/// later lines are one entry while their counts stay on one side of 0 (a
/// pool takes an entry only when its count is above 0) and their sum fits:
/// the first line stays an entry of its own, and whatever the card data
/// file holds, no lookup, filter or draw changes.
void AddToList(std::vector<CardEntry>& list, std::int32_t count, std::string&& name) {
    const std::size_t size = list.size();
    if (size >= 2 && list[size - 1].name == name && list[size - 2].name == name) {
        CardEntry& last = list.back();
        const std::int64_t sum = std::int64_t{last.count} + count;
        const bool sameSide = (last.count >= 0) == (count >= 0);
        if (sameSide && sum >= std::numeric_limits<std::int32_t>::min() &&
            sum <= std::numeric_limits<std::int32_t>::max()) {
            last.count = static_cast<std::int32_t>(sum);
            return;
        }
    }
    list.push_back(CardEntry{count, std::move(name)});
}

/// How many lines a load reads between two reports of its progress: often
/// enough that a slow lookup (a large card data file, names it lacks) still
/// reports many times a second, seldom enough to cost nothing.
constexpr std::int64_t kProgressLines = 1024;

}  // namespace

void LoadSelection(DeckListReader& reader, CardData& cards, Selection& selection,
                   DeckLineList& cardList, HqChoices& hqChoices, const LoadProgress& progress) {
    cardList.Clear();
    selection = Selection{};

    while (!reader.AtEnd()) {
        if (progress && reader.LineNumber() % kProgressLines == 0 &&
            !progress(reader.LineNumber())) {
            throw LoadCancelled{};
        }
        DeckLineRead line = reader.ReadDeckLine(cards);
        if (!line.found) {
            continue;
        }
        // The lookup found a record whose whole `Name` equals the line's
        // name byte for byte, so the line's copy is the card's full name.
        std::string name = std::move(line.name);
        const char letter = cards.Current().CardType();
        cardList.Add(line.count, name);
        if (const DrawType* type = DrawTypeOf(letter)) {
            const std::size_t index = Index(*type);
            AddToList(selection.lists[index], line.count, std::move(name));
            // Totals wrap like the signed 32-bit sums they are, without the
            // undefined behaviour of a signed overflow.
            selection.totals[index] =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(selection.totals[index]) +
                                          static_cast<std::uint32_t>(line.count));
        } else if (letter == card_type::kHeadquarters) {
            std::vector<CardEntry>& hqList = selection.hqList;
            // Lines are at most kMaxDeckListBytes, so a run's count fits.
            if (hqList.size() > 1 && hqList.back().name == name) {
                ++hqList.back().count;
            } else {
                hqList.push_back(CardEntry{1, std::move(name)});
            }
        }
    }

    HqChoices choices;
    if (selection.hqList.size() > 1) {
        choices.items = {std::string(kRandomHq), std::string(kNormalHq)};
        for (std::size_t i = 1; i < selection.hqList.size(); ++i) {
            const CardEntry& run = selection.hqList[i];
            choices.items.insert(choices.items.end(), static_cast<std::size_t>(run.count),
                                 run.name);
        }
    }
    hqChoices = std::move(choices);
}

}  // namespace mervick
