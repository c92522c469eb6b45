#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <mervick/cards/global.h>
#include <mervick/selection/deck_list.h>
#include <mervick/selection/selection.h>
#include <mervick/text/byte_order.h>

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

/// Where a line of a card type letter goes: a type's list (its Index), the
/// headquarters or nowhere. Looked up in a table rather than tested type by
/// type: the letters of a list's lines follow no pattern a branch predictor
/// could learn, and a missed guess a line costs more than the rest of the
/// line's bookkeeping.
constexpr std::uint8_t kToHeadquarters = 5;
constexpr std::uint8_t kToNowhere = 6;
constexpr std::array<std::uint8_t, 256> kLineTargets = [] {
    std::array<std::uint8_t, 256> targets{};
    targets.fill(kToNowhere);
    const auto set = [&targets](char letter, std::size_t target) {
        targets[static_cast<unsigned char>(letter)] = static_cast<std::uint8_t>(target);
    };
    set(card_type::kAsset, Index(DrawType::Asset));
    set(card_type::kBase, Index(DrawType::Base));
    set(card_type::kEnhancement, Index(DrawType::Enhancement));
    set(card_type::kIntervention, Index(DrawType::Intervention));
    set(card_type::kProgram, Index(DrawType::Program));
    set(card_type::kHeadquarters, kToHeadquarters);
    return targets;
}();

/// Adds a line to a type's list. A count or a build looks a list up entry
/// by entry, so the lines of a run of one card ask for one name again and
/// again: the first line's lookup resumes after the card found before it and
/// may find a later record of that name (a file holding a name twice), but
/// every later line asks for the name just asked for, starts at record 0 and
/// finds the record the line before it found (or fails as it failed). Those
/// later lines are one entry while their counts stay on one side of 0 (a
/// pool takes an entry only when its count is above 0) and their sum fits:
/// the first line stays an entry of its own, and whatever the card data
/// file holds, no lookup, filter or draw changes. One table numbers every
/// name of the load, so equal numbers are equal names.
void AddToList(CardEntries& list, std::int32_t count, std::uint32_t name) {
    const std::size_t size = list.size();
    if (size >= 2 && list.NameNumber(size - 1) == name && list.NameNumber(size - 2) == name) {
        const std::int32_t last = list[size - 1].count;
        const std::int64_t sum = std::int64_t{last} + count;
        const bool sameSide = (last >= 0) == (count >= 0);
        if (sameSide && sum >= std::numeric_limits<std::int32_t>::min() &&
            sum <= std::numeric_limits<std::int32_t>::max()) {
            list.SetCount(size - 1, static_cast<std::int32_t>(sum));
            return;
        }
    }
    list.PushNumbered(count, name);
}

/// The headquarters box's rows for a load's runs of headquarters lines.
HqChoices ChoicesOf(const CardEntries& hqList, const std::shared_ptr<NameTable>& names) {
    HqChoices choices;
    if (hqList.size() > 1) {
        choices.items = HqItems{};
        choices.items.ShareNames(names);
        choices.items.AppendNumbered(names->Add(kRandomHq), 1);
        choices.items.AppendNumbered(names->Add(kNormalHq), 1);
        for (std::size_t i = 1; i < hqList.size(); ++i) {
            choices.items.AppendNumbered(hqList.NameNumber(i),
                                         static_cast<std::uint32_t>(hqList[i].count));
        }
    }
    return choices;
}

/// How many lines a load reads between two reports of its progress: often
/// enough that a slow lookup (a large card data file, names it lacks) still
/// reports many times a second, seldom enough to cost nothing.
constexpr std::int64_t kProgressLines = 1024;

}  // namespace

void LoadSelection(DeckListReader& reader, CardData& cards, Selection& selection,
                   DeckLineList& cardList, HqChoices& hqChoices, const LoadProgress& progress) {
    // One table numbers the names of the card list, the Selection and the
    // headquarters choices, so a name is kept and hashed once per load.
    const auto names = std::make_shared<NameTable>();
    cardList.Clear();
    cardList.ShareNames(names);
    selection = Selection{};
    for (CardEntries& list : selection.lists) {
        list.ShareNames(names);
    }
    CardEntries& hqList = selection.hqList;
    hqList = CardEntries{};
    hqList.ShareNames(names);
    hqList.PushNumbered(0, names->Add(""));

    std::string_view name;  // the reader's until the next line
    std::optional<std::uint32_t> last;
    while (!reader.AtEnd()) {
        if (progress && reader.LineNumber() % kProgressLines == 0 &&
            !progress(reader.LineNumber())) {
            throw LoadCancelled{};
        }
        const std::int32_t count = reader.ReadDeckLineText(name);
        if (!cards.CardLookup(name)) {
            continue;
        }
        // The lookup found a record whose whole `Name` equals the line's
        // name byte for byte, so the line's name is the card's full name.
        // Lists repeat a card line after line: the last name is tried first.
        const bool again = last && (*names)[*last].size() == name.size() &&
                           SameBytes((*names)[*last].data(), name.data(), name.size());
        const std::uint32_t number = again ? *last : names->Add(name);
        last = number;
        cardList.AddNumbered(count, number);
        const std::uint8_t target =
            kLineTargets[static_cast<unsigned char>(cards.Current().CardType())];
        if (target < kToHeadquarters) {
            AddToList(selection.lists[target], count, number);
            // Totals wrap like the signed 32-bit sums they are, without the
            // undefined behaviour of a signed overflow.
            selection.totals[target] =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(selection.totals[target]) +
                                          static_cast<std::uint32_t>(count));
        } else if (target == kToHeadquarters) {
            // Lines are at most kMaxDeckListBytes, so a run's count fits.
            const std::size_t runs = hqList.size();
            if (runs > 1 && hqList.NameNumber(runs - 1) == number) {
                hqList.SetCount(runs - 1, hqList[runs - 1].count + 1);
            } else {
                hqList.PushNumbered(1, number);
            }
        }
    }
    hqChoices = ChoicesOf(hqList, names);
}

CardEntries::CardEntries(std::initializer_list<CardEntry> entries) {
    for (const CardEntry& entry : entries) {
        push_back(entry);
    }
}

CardEntries::CardEntries(const std::vector<CardEntry>& entries) {
    m_entries.reserve(entries.size());
    for (const CardEntry& entry : entries) {
        push_back(entry);
    }
}

CardEntries::operator std::vector<CardEntry>() const {
    std::vector<CardEntry> entries;
    entries.reserve(size());
    for (const CardEntryRef entry : *this) {
        entries.push_back(entry);
    }
    return entries;
}

void CardEntries::push_back(const CardEntry& entry) {
    m_entries.push_back(Entry{entry.count, OwnNames(m_names).Add(entry.name)});
}

void CardEntries::ShareNames(std::shared_ptr<NameTable> names) {
    m_names = std::move(names);
}

bool operator==(const CardEntries& a, const CardEntries& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CardEntryRef& x, const CardEntryRef& y) {
                          return x.count == y.count && x.name == y.name;
                      });
}

bool operator==(const CardEntries& a, const std::vector<CardEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CardEntryRef& x, const CardEntry& y) { return x == y; });
}

bool operator==(const std::array<CardEntries, 5>& a,
                const std::array<std::vector<CardEntry>, 5>& b) {
    return std::equal(a.begin(), a.end(), b.begin(),
                      [](const CardEntries& x, const std::vector<CardEntry>& y) { return x == y; });
}

HqItems::HqItems(std::initializer_list<std::string> items) {
    for (const std::string& item : items) {
        Append(item);
    }
}

HqItems::HqItems(const std::vector<std::string>& items) {
    for (const std::string& item : items) {
        Append(item);
    }
}

std::string_view HqItems::operator[](std::size_t row) const {
    const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), row,
                                      [](std::size_t at, const Run& r) { return at < r.end; });
    return (*m_names)[run->name];
}

void HqItems::Append(std::string_view name, std::uint32_t copies) {
    const std::uint32_t number = OwnNames(m_names).Add(name);
    AppendNumbered(number, copies);
}

void HqItems::ShareNames(std::shared_ptr<NameTable> names) {
    m_names = std::move(names);
}

void HqItems::AppendNumbered(std::uint32_t name, std::uint32_t copies) {
    if (copies > 0) {
        m_runs.push_back(Run{static_cast<std::uint32_t>(size()) + copies, name});
    }
}

bool operator==(const HqItems& a, const HqItems& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const HqItems& a, const std::vector<std::string>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace mervick
