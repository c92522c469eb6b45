/*
 * Cuts a stream of card data bytes into records of kRecordSize, wherever the chunks happen to
 * break, and passes each damaged one to m_report with its position, name and problems. Feed takes
 * the chunks in file order, sends each completed record to CheckRecord and holds the tail in
 * m_partial for the next call. Finish belongs after the last chunk, since a tail still held then
 * is reported only there.
 */
#include "card_check.h"

#include <cstring>
#include <span>

#include <mervick/cards/card_record.h>
#include <mervick/refine/filters.h>
#include <mervick/text/text_to_integer.h>

namespace mervick::cli {
namespace {

struct LengthField {
    const char* name;
    std::size_t offset;
    std::size_t capacity;
};

constexpr LengthField kLengthFields[] = {
    {"Name", layout::kName, kNameCapacity},
    {"Hp", layout::kHp, layout::kStatCapacity},
    {"Firepower", layout::kFirepower, layout::kStatCapacity},
    {"Armor", layout::kArmor, layout::kStatCapacity},
    {"CyberAffinity", layout::kCyberAffinity, layout::kStatCapacity},
    {"MilitaryCost", layout::kMilitaryCost, layout::kStatCapacity},
    {"CovertCost", layout::kCovertCost, layout::kStatCapacity},
};

}  // namespace

void CardDataCheck::CheckRecord(std::span<const unsigned char, kRecordSize> bytes) {
    const CardRecord card = CardRecord::FromBytes(bytes);
    DamagedRecord report{m_wholeRecords++, card.Name(), {}};
    // The raw length byte is compared, and a length equal to the capacity still passes.
    for (const LengthField& field : kLengthFields) {
        const std::uint8_t length = card.RawLength(field.offset);
        if (length > field.capacity) {
            report.problems.push_back(std::string(field.name) + " length " +
                                      std::to_string(length) + " is over its capacity " +
                                      std::to_string(field.capacity));
        }
    }
    // Which statistics must read as numbers depends on the card's type.
    for (const RangedStatistic& statistic : RangedStatistics(card.CardType())) {
        const std::string text = (card.*statistic.read)();
        if (!TryTextToInteger(text)) {
            report.problems.push_back(std::string(statistic.field) + " '" + text +
                                      "' is not a number");
        }
    }
    if (!report.problems.empty()) {
        ++m_damaged;
        m_report(report);
    }
}

void CardDataCheck::Feed(std::string_view chunk) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.data());
    std::size_t at = 0;
    if (m_partialSize > 0) {
        // Tops up the held tail first. Were a record 100 bytes, 30 held and a chunk of 250 would
        // take 70, check that record, check another at 70 to 170 and hold the last 80.
        const std::size_t taken = std::min(kRecordSize - m_partialSize, chunk.size());
        std::memcpy(m_partial.data() + m_partialSize, bytes, taken);
        m_partialSize += taken;
        at = taken;
        if (m_partialSize < kRecordSize) {
            return;
        }
        CheckRecord(m_partial);
        m_partialSize = 0;
    }
    for (; at + kRecordSize <= chunk.size(); at += kRecordSize) {
        CheckRecord(std::span<const unsigned char, kRecordSize>(bytes + at, kRecordSize));
    }
    // Always less than a record, so it fits m_partial; 0 when the chunk ends on a record boundary.
    m_partialSize = chunk.size() - at;
    std::memcpy(m_partial.data(), bytes + at, m_partialSize);
}

void CardDataCheck::Finish() {
    if (m_partialSize == 0) {
        return;
    }
    DamagedRecord partial{m_wholeRecords, {}, {}};
    if (m_partialSize > layout::kName) {
        // The length byte may exceed the capacity or the bytes that arrived, hence two bounds:
        // length 12 with 8 bytes held gives 7 characters.
        const std::size_t length = std::min<std::size_t>(m_partial[layout::kName], kNameCapacity);
        const std::size_t available = std::min(length, m_partialSize - 1);
        partial.name.assign(reinterpret_cast<const char*>(m_partial.data()) + 1, available);
    }
    partial.problems.push_back("partial record of " + std::to_string(m_partialSize) +
                               " bytes (a record is " + std::to_string(kRecordSize) + ")");
    ++m_damaged;
    m_report(partial);
    // A second Finish then reports nothing.
    m_partialSize = 0;
}

}  // namespace mervick::cli
