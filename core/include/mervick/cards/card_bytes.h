#pragma once
// A card data file's bytes as one command reads them, with a key per whole
// record that the lookup scans instead of the records themselves.
//
// A lookup passes over every record from where it starts to the one it
// finds. Each record is 112 bytes, so a pass over the records is a pass over
// the whole file, and a sorted deck list of a few thousand lines passes over
// it once per command, a reversed one once per line. The keys hold what the
// lookup asks of a record, its name's length and last bytes, in 4 bytes
// each: a pass over them reads a 28th of the memory. A block of records gets
// its keys when a lookup first reaches it, so that the records the keys are
// made of are still in the cache when the lookup compares the one it finds,
// and a block no lookup reaches costs nothing. The keys live as long as the
// bytes do, so the bytes Global keeps for the next command keep their keys
// too. A record whose key equals the name's is compared whole, so the keys
// decide nothing alone: the lookup finds what a comparison of every record
// would find.
//
// Making keys changes a CardBytes that callers hold as const: like the rest
// of the card data side, it is for one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace mervick {

class CardBytes final {
public:
    /// Takes `size` bytes of a card data file; their keys are made as
    /// lookups reach them.
    CardBytes(std::unique_ptr<unsigned char[]> bytes, std::size_t size);
    /// A copy of `bytes` (tests and benchmarks look up in bytes at hand).
    explicit CardBytes(std::span<const unsigned char> bytes);

    std::span<const unsigned char> Bytes() const noexcept { return {m_bytes.get(), m_size}; }
    /// The number of whole records.
    std::size_t Records() const noexcept { return m_records; }

    /// The index of the first whole record at or after `start` whose `Name`
    /// equals `name` byte for byte (the length byte of a damaged record,
    /// above the capacity, taken as the capacity); Records() when none is,
    /// and `start` itself when it lies past the last record.
    std::size_t Find(std::string_view name, std::size_t start) const noexcept;

private:
    /// Records a block holds: 16 KiB of keys for 448 KiB of records.
    static constexpr std::size_t kBlockRecords = 4096;
    /// The keys of every record up to the end of the block `record` lies in,
    /// made for that block if no lookup has reached it before.
    std::span<const std::uint32_t> KeysThroughBlockOf(std::size_t record) const noexcept;

    std::unique_ptr<unsigned char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_records = 0;
    /// Valid in the blocks m_keyed marks; filled in by const lookups.
    std::unique_ptr<std::uint32_t[]> m_keys;
    mutable std::vector<bool> m_keyed;  ///< per block
};

}  // namespace mervick
