#pragma once
// Names compared as the card data file orders them: byte by byte, each byte
// unsigned, a shorter prefix first. A load compares a name or two per line,
// so these pass over equal bytes eight at a time, inline, without a call.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mervick {

/// The eight bytes at `bytes` as one number in memory order.
inline std::uint64_t LoadWord(const void* bytes) noexcept {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

/// Whether `size` bytes at `a` and `b` are equal; the last eight are
/// compared overlapping the ones before, so a name costs a few loads.
inline bool SameBytes(const void* a, const void* b, std::size_t size) noexcept {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    if (size < 8) {
        for (std::size_t i = 0; i < size; ++i) {
            if (x[i] != y[i]) {
                return false;
            }
        }
        return true;
    }
    for (std::size_t i = 0; i + 8 < size; i += 8) {
        if (LoadWord(x + i) != LoadWord(y + i)) {
            return false;
        }
    }
    return LoadWord(x + size - 8) == LoadWord(y + size - 8);
}

/// Copies `size` bytes from `from` to `to` (which do not overlap) eight at a
/// time, the last eight overlapping the ones before, without a call.
inline void CopyBytes(void* to, const void* from, std::size_t size) noexcept {
    auto* x = static_cast<unsigned char*>(to);
    const auto* y = static_cast<const unsigned char*>(from);
    if (size < 8) {
        for (std::size_t i = 0; i < size; ++i) {
            x[i] = y[i];
        }
        return;
    }
    for (std::size_t i = 0; i + 8 < size; i += 8) {
        std::memcpy(x + i, y + i, 8);
    }
    std::memcpy(x + size - 8, y + size - 8, 8);
}

/// -1, 0 or 1 as `a` sorts before, with or after `b` in unsigned byte order,
/// a shorter prefix first.
inline int CompareBytes(std::string_view a, std::string_view b) noexcept {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        std::uint64_t x = LoadWord(a.data() + i);
        std::uint64_t y = LoadWord(b.data() + i);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little) {
                // The first byte in memory becomes the most significant.
                x = __builtin_bswap64(x);
                y = __builtin_bswap64(y);
                return x < y ? -1 : 1;
            }
            break;
        }
    }
    for (; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace mervick
