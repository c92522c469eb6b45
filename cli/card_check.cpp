#include "card_check.h"

#include <span>

#include <mervick/card_record.h>
#include <mervick/text_to_integer.h>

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

struct Statistic {
    const char* name;
    std::string (CardRecord::*read)() const;
};

/// The statistics the filters convert, per card type.
std::vector<Statistic> NeededStatistics(char cardType) {
    switch (cardType) {
        case card_type::kAsset:
            return {{"Hp", &CardRecord::Hp},
                    {"Firepower", &CardRecord::Firepower},
                    {"Armor", &CardRecord::Armor},
                    {"Stealth", &CardRecord::Stealth},
                    {"Perception", &CardRecord::Perception},
                    {"CyberAffinity", &CardRecord::CyberAffinity}};
        case card_type::kBase:
            return {{"Hp", &CardRecord::Hp}};
        case card_type::kProgram:
            return {{"CyberAffinity", &CardRecord::CyberAffinity}};
        default:
            return {};
    }
}

}  // namespace

CardCheck CheckCardData(std::string_view file) {
    CardCheck result;
    result.wholeRecords = file.size() / kRecordSize;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    for (std::size_t index = 0; index < result.wholeRecords; ++index) {
        const CardRecord card = CardRecord::FromBytes(
            std::span<const unsigned char>(bytes + index * kRecordSize, kRecordSize));
        DamagedRecord report{index, card.Name(), {}};
        for (const LengthField& field : kLengthFields) {
            const std::uint8_t length = card.RawLength(field.offset);
            if (length > field.capacity) {
                report.problems.push_back(std::string(field.name) + " length " +
                                          std::to_string(length) + " is over its capacity " +
                                          std::to_string(field.capacity));
            }
        }
        for (const Statistic& statistic : NeededStatistics(card.CardType())) {
            const std::string text = (card.*statistic.read)();
            if (!TryTextToInteger(text)) {
                report.problems.push_back(std::string(statistic.name) + " '" + text +
                                          "' is not a number");
            }
        }
        if (!report.problems.empty()) {
            result.damaged.push_back(std::move(report));
        }
    }
    if (const std::size_t rest = file.size() % kRecordSize; rest != 0) {
        DamagedRecord partial{result.wholeRecords, {}, {}};
        if (rest > layout::kName) {
            const std::size_t length =
                std::min<std::size_t>(bytes[result.wholeRecords * kRecordSize], kNameCapacity);
            const std::size_t available = std::min(length, rest - 1);
            partial.name.assign(file.substr(result.wholeRecords * kRecordSize + 1, available));
        }
        partial.problems.push_back("partial record of " + std::to_string(rest) +
                                   " bytes (a record is " + std::to_string(kRecordSize) + ")");
        result.damaged.push_back(std::move(partial));
    }
    return result;
}

}  // namespace mervick::cli
