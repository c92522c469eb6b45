/*
 * Counts the cards of a list of copies, a selection or a built deck, and lays the figures out as a
 * text table. Each source is turned into runs of CardCopies and fed to one Tally, which adds them
 * to totals by rarity, type, resource and statistic. Minimum, median and maximum need complete
 * histograms, so they are worked out only when the Tally is finished. Records looked up by name
 * are read through the card data's current record, so each is tallied before the next lookup.
 */
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_statistics.h>
#include <mervick/refine/filters.h>
#include <mervick/text/text_to_integer.h>

namespace mervick {

std::string_view ResourceName(Resource resource) {
    switch (resource) {
        case Resource::Military:
            return "military";
        case Resource::Covert:
            return "covert";
        case Resource::Cyberops:
            return "cyberops";
    }
    // Reached only by a value that is none of the enumerators, which gets an empty name.
    return {};
}

namespace {

// Reverses TypeLetter by trying each draw type. A letter that belongs to none gives nothing, which
// Tally::Add uses to tell headquarters and other types apart from drawn cards.
std::optional<DrawType> DrawTypeOf(char letter) {
    for (const DrawType type : kDrawTypes) {
        if (TypeLetter(type) == letter) {
            return type;
        }
    }
    return std::nullopt;
}

/// Whether a type's filter reads its costs: a program's are never looked at.
bool CostsRead(DrawType type) {
    // Bases are left out as well: AddResources reads their production instead.
    return type == DrawType::Asset || type == DrawType::Enhancement ||
           type == DrawType::Intervention;
}

// Pointers to the record's getters, so that one loop serves all resources. The table below is
// picked by Index(resource), so its rows must keep the order of those indices.
struct ResourceFields final {
    std::string (CardRecord::*cost)() const;
    bool (CardRecord::*costIsZero)() const;
    char (CardRecord::*produced)() const;
};

/// By Resource.
constexpr ResourceFields kResourceFields[] = {
    {&CardRecord::MilitaryCost, &CardRecord::MilitaryCostIsZero, &CardRecord::MilitaryProduced},
    {&CardRecord::CovertCost, &CardRecord::CovertCostIsZero, &CardRecord::CovertProduced},
    {&CardRecord::CyberopsCost, &CardRecord::CyberopsCostIsZero, &CardRecord::CyberopsProduced},
};

/// The figures summed copy run by copy run, so that no record is kept.
class Tally final {
public:
    // Lays out one spread per ranged statistic, type after type, and notes where each type starts:
    // if the first type had 2 statistics, the second would start at 2. Creating them all here
    // means a type with no cards still gets its rows in the table.
    Tally() {
        for (const DrawType type : kDrawTypes) {
            m_firstSpread[Index(type)] = m_figures.spreads.size();
            for (const RangedStatistic& statistic : RangedStatistics(TypeLetter(type))) {
                StatisticSpread spread;
                spread.type = type;
                spread.field = statistic.field;
                m_figures.spreads.push_back(std::move(spread));
            }
        }
    }

    // Each run that is counted lands in exactly one of not found, headquarters, other type or a
    // draw type, so those figures add up to `copies`.
    void Add(const CardCopies& card) {
        // Also keeps empty runs out of the rarity and histogram maps, where the mere access would
        // create an entry.
        if (card.copies <= 0) {
            return;
        }
        const std::int64_t copies = card.copies;
        m_figures.copies += copies;
        // Tested before the type, so a headquarters without a record counts as not found and not
        // as headquarters.
        if (card.record == nullptr) {
            m_figures.notFound += copies;
            return;
        }
        const CardRecord& record = *card.record;
        // Counted before the type is known, so rarities cover headquarters and other types too.
        m_figures.byRarity[record.Rarity()] += copies;
        // The caller's letter decides, not the record's own type, so a pool card counts under the
        // type it was listed for.
        const std::optional<DrawType> type = DrawTypeOf(card.type);
        if (!type) {
            (card.type == card_type::kHeadquarters ? m_figures.headquarters
                                                   : m_figures.otherType) += copies;
            return;
        }
        m_figures.byType[Index(*type)] += copies;
        AddResources(*type, record, copies);
        AddStatistics(*type, record, copies);
    }

    // Moves the figures out, so call it once, after the last Add.
    DeckStatistics Finish() {
        for (StatisticSpread& spread : m_figures.spreads) {
            Summarise(spread);
        }
        return std::move(m_figures);
    }

private:
    void AddResources(DrawType type, const CardRecord& record, std::int64_t copies) {
        for (const Resource resource : kResources) {
            const ResourceFields& fields = kResourceFields[Index(resource)];
            ResourceFigures& figures = m_figures.resources[Index(resource)];
            // A production mark other than a space produces, as the base
            // filter reads it (a zero byte too).
            if (type == DrawType::Base && (record.*fields.produced)() != ' ') {
                figures.producing += copies;
            }
            // Copies that cost nothing are not part of `costing`. Three copies with a cost of "2"
            // add 3 to `costing` and 6 to `costSum`.
            if (!CostsRead(type) || (record.*fields.costIsZero)()) {
                continue;
            }
            figures.costing += copies;
            // A cost that is no number stays in `costing`, so `costSum` covers only `costing` less
            // `costNotANumber` copies.
            if (const auto cost = TryTextToInteger((record.*fields.cost)())) {
                figures.costSum += *cost * copies;
            } else {
                figures.costNotANumber += copies;
            }
        }
    }

    void AddStatistics(DrawType type, const CardRecord& record, std::int64_t copies) {
        // Walks the spreads in step with the statistics, relying on the constructor having laid
        // them out from the same list in the same order.
        std::size_t at = m_firstSpread[Index(type)];
        for (const RangedStatistic& statistic : RangedStatistics(TypeLetter(type))) {
            StatisticSpread& spread = m_figures.spreads[at++];
            if (const auto value = TryTextToInteger((record.*statistic.read)())) {
                // Only numeric values raise `copies`, which keeps it equal to the histogram's
                // total; the median depends on that.
                spread.copies += copies;
                spread.histogram[*value] += copies;
            } else {
                spread.notANumber += copies;
            }
        }
    }

    static void Summarise(StatisticSpread& spread) {
        // With no numeric value the three figures stay unset, and SpreadPart prints dashes for
        // them.
        if (spread.histogram.empty()) {
            return;
        }
        spread.minimum = spread.histogram.begin()->first;
        spread.maximum = spread.histogram.rbegin()->first;
        // The copy at (copies - 1) / 2 from the lowest: the middle one, or
        // the lower middle one of an even number.
        const std::int64_t middle = (spread.copies - 1) / 2;
        std::int64_t below = 0;
        // Values come in ascending order, so the first one whose running total passes `middle`
        // holds the median copy. For 1x1, 3x2 and 4x1 there are 4 copies and `middle` is 1; the
        // total is 1 after value 1 and 3 after value 3, so the median is 3.
        for (const auto& [value, copies] : spread.histogram) {
            below += copies;
            if (below > middle) {
                spread.median = value;
                break;
            }
        }
    }

    DeckStatistics m_figures;
    std::array<std::size_t, 5> m_firstSpread{};
};

}  // namespace

// Runs of the same card simply add up, in whatever order they come. The records need to stay valid
// only during the call.
DeckStatistics StatisticsOfCopies(const std::vector<CardCopies>& copies) {
    Tally tally;
    for (const CardCopies& card : copies) {
        tally.Add(card);
    }
    return tally.Finish();
}

DeckStatistics SelectionStatistics(const Selection& selection, const RefineSettings& settings,
                                   CardData& cards) {
    Tally tally;
    BuildPoolRuns(selection, settings, cards,
                  [&tally](DrawType type, const CardEntry& entry, const CardRecord& record) {
                      tally.Add(CardCopies{entry.count, TypeLetter(type), &record});
                  });
    // Entry 0 is the normal headquarters, no card; every other choice is a
    // line of its own.
    for (std::size_t i = 1; i < selection.hqList.size(); ++i) {
        const CardEntry& choice = selection.hqList[i];
        const bool found = cards.CardLookup(choice.name);
        tally.Add(
            CardCopies{choice.count, card_type::kHeadquarters, found ? &cards.Current() : nullptr});
    }
    return tally.Finish();
}

// Works in two passes. The first matches deck names to the pool runs that pass the filters; the
// second looks up by name whatever is left, such as a headquarters. The `counted` flag keeps a
// name from being tallied twice.
DeckStatistics BuiltDeckStatistics(const BuiltDeck& deck, const Selection& selection,
                                   const RefineSettings& settings, CardData& cards) {
    struct Name final {
        std::int64_t copies = 0;
        bool counted = false;
    };
    // The keys view the names inside `deck`, so the map must not outlive it.
    std::unordered_map<std::string_view, Name> names;
    names.reserve(deck.size());
    for (const CardEntry& entry : deck) {
        // Sums over lines: Alpha listed with 2 and again with 1 becomes one run of 3.
        names[entry.name].copies += entry.count;
    }
    Tally tally;
    // The build's own lookups again, so a name the card data holds twice
    // takes the record the build's filter passed, not the first of the file.
    BuildPoolRuns(selection, settings, cards,
                  [&](DrawType type, const CardEntry& entry, const CardRecord& record) {
                      const auto name = names.find(entry.name);
                      // Pool cards that the deck does not hold are skipped, and so are further
                      // runs of a name already tallied.
                      if (name != names.end() && !name->second.counted) {
                          name->second.counted = true;
                          tally.Add(CardCopies{name->second.copies, TypeLetter(type), &record});
                      }
                  });
    for (const CardEntry& entry : deck) {
        Name& name = names[entry.name];
        if (name.counted) {
            continue;
        }
        name.counted = true;
        const bool found = cards.CardLookup(entry.name);
        const CardRecord* record = found ? &cards.Current() : nullptr;
        // For a name not found the letter has no effect, since Add stops at the null record before
        // reading it.
        tally.Add(CardCopies{name.copies, found ? record->CardType() : card_type::kAsset, record});
    }
    return tally.Finish();
}

namespace {

/// A rarity letter as ASCII: a printable letter as it is, any other byte as
/// "\xHH".
std::string RarityText(char letter) {
    // Converted first because a plain char may be negative, which would print as more than two hex
    // digits.
    const auto byte = static_cast<unsigned char>(letter);
    // The bounds leave out the space and the delete character, which would not show in the table.
    if (byte > 32 && byte < 127) {
        return std::string(1, letter);
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
    return escaped;
}

/// One row: a label left in `width` columns, then each figure right-aligned
/// in its column.
void Row(std::ostringstream& out, std::string_view label, std::size_t width,
         std::initializer_list<std::pair<std::string, int>> figures) {
    out << label;
    // A label longer than `width` is written whole and pushes its figures to the right.
    for (std::size_t i = label.size(); i < width; ++i) {
        out << ' ';
    }
    for (const auto& [figure, column] : figures) {
        // Column widths exclude the separating space written below: "42" in a column of 12 gets 10
        // spaces of padding and 1 more. Figures too long for the column are not cut.
        for (auto i = static_cast<int>(figure.size()); i < column; ++i) {
            out << ' ';
        }
        out << ' ' << figure;
    }
    out << '\n';
}

std::string Figure(std::int64_t value) {
    return std::to_string(value);
}

void CopiesPart(std::ostringstream& out, const DeckStatistics& statistics) {
    Row(out, "Copies", 22, {{Figure(statistics.copies), 12}});
    for (const DrawType type : kDrawTypes) {
        Row(out, "  " + std::string(TypeName(type)), 22,
            {{Figure(statistics.byType[Index(type)]), 12}});
    }
    Row(out, "  headquarters", 22, {{Figure(statistics.headquarters), 12}});
    Row(out, "  other type", 22, {{Figure(statistics.otherType), 12}});
    Row(out, "  not found", 22, {{Figure(statistics.notFound), 12}});
    out << "Rarity\n";
    // Copies not found have no rarity, so these rows add up to the copies less those not found.
    for (const auto& [letter, copies] : statistics.byRarity) {
        Row(out, "  " + RarityText(letter), 22, {{Figure(copies), 12}});
    }
}

// The heading repeats the widths of the figure rows, so a change to one needs the same change in
// the other.
void ResourcePart(std::ostringstream& out, const DeckStatistics& statistics) {
    Row(out, "Resource", 12,
        {{"costing", 12}, {"cost sum", 12}, {"not a number", 12}, {"producing", 12}});
    for (const Resource resource : kResources) {
        const ResourceFigures& figures = statistics.resources[Index(resource)];
        Row(out, "  " + std::string(ResourceName(resource)), 12,
            {{Figure(figures.costing), 12},
             {Figure(figures.costSum), 12},
             {Figure(figures.costNotANumber), 12},
             {Figure(figures.producing), 12}});
    }
}

void SpreadPart(std::ostringstream& out, const DeckStatistics& statistics) {
    Row(out, "Statistic", 24,
        {{"copies", 10}, {"not a number", 12}, {"min", 6}, {"median", 6}, {"max", 6}});
    for (const StatisticSpread& spread : statistics.spreads) {
        // Guards the figures that Summarise leaves unset when no copy had a numeric value.
        const bool any = spread.copies > 0;
        Row(out, "  " + std::string(TypeName(spread.type)) + " " + std::string(spread.field), 24,
            {{Figure(spread.copies), 10},
             {Figure(spread.notANumber), 12},
             {any ? Figure(spread.minimum) : "-", 6},
             {any ? Figure(spread.median) : "-", 6},
             {any ? Figure(spread.maximum) : "-", 6}});
        if (!any) {
            continue;
        }
        // Lists the whole histogram from the lowest value up: "1x2 3x1" stands for two copies of
        // value 1 and one of value 3.
        out << "    value x copies:";
        for (const auto& [value, copies] : spread.histogram) {
            out << ' ' << value << 'x' << copies;
        }
        out << '\n';
    }
}

}  // namespace

std::string StatisticsText(const DeckStatistics& statistics) {
    std::ostringstream out;
    CopiesPart(out, statistics);
    ResourcePart(out, statistics);
    SpreadPart(out, statistics);
    return out.str();
}

}  // namespace mervick
