#pragma once
// The damage report over a whole card data file.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/cards/card_record.h>

namespace mervick::cli {

struct DamagedRecord final {
    std::size_t index = 0;
    std::string name;                   ///< as stored, cut to its field
    std::vector<std::string> problems;  ///< one text per problem
};

/// Finds every damaged record of a card data file read piece by piece, so
/// a file of any size is checked in the same small memory: a partial
/// trailing record, a length byte above its field's capacity, and a
/// statistic its card type needs that is not a whole number.
class CardDataCheck final {
public:
    using Report = std::function<void(const DamagedRecord&)>;

    explicit CardDataCheck(Report report) : m_report(std::move(report)) {}

    /// The next bytes of the file; damaged whole records are reported now.
    void Feed(std::string_view bytes);

    /// The end of the file: reports a partial trailing record.
    void Finish();

    std::size_t WholeRecords() const { return m_wholeRecords; }
    std::size_t Damaged() const { return m_damaged; }

private:
    void CheckRecord(std::span<const unsigned char, kRecordSize> record);

    Report m_report;
    std::array<unsigned char, kRecordSize> m_partial{};  // a record split across two reads
    std::size_t m_partialSize = 0;
    std::size_t m_wholeRecords = 0;
    std::size_t m_damaged = 0;
};

}  // namespace mervick::cli
