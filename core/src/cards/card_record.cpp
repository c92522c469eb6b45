#include <algorithm>
#include <stdexcept>

#include <mervick/cards/card_record.h>

namespace mervick {

std::string_view CardRecord::ShortTextView(std::size_t offset, std::size_t capacity) const {
    // A damaged length byte is taken as the capacity, so a read never
    // leaves the field (and never the record).
    const std::size_t length = std::min<std::size_t>(bytes[offset], capacity);
    return {reinterpret_cast<const char*>(bytes.data() + offset + 1), length};
}

std::string CardRecord::CyberopsCost() const {
    const std::uint8_t length = bytes[layout::kCyberopsCost];
    if (length == 0) {
        return {};
    }
    std::string text(1, Char(layout::kCyberopsCost + 1));
    if (length > 1) {
        text += '?';
    }
    return text;
}

CardRecord CardRecord::FromBytes(std::span<const unsigned char> record) {
    if (record.size() != kRecordSize) {
        throw std::invalid_argument("a card record is exactly 112 bytes, not " +
                                    std::to_string(record.size()));
    }
    CardRecord result;
    std::copy(record.begin(), record.end(), result.bytes.begin());
    return result;
}

}  // namespace mervick
