#pragma once
// The damage report over a whole card data file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mervick::cli {

struct DamagedRecord final {
    std::size_t index = 0;
    std::string name;                   ///< as stored, cut to its field
    std::vector<std::string> problems;  ///< one text per problem
};

struct CardCheck final {
    std::size_t wholeRecords = 0;
    std::vector<DamagedRecord> damaged;
};

/// Finds every damaged record in the bytes of a card data file: a partial
/// trailing record, a length byte above its field's capacity, and a
/// statistic its card type needs that is not a whole number.
CardCheck CheckCardData(std::string_view file);

}  // namespace mervick::cli
