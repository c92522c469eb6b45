#pragma once
// The card data side of the program's state: where the card data file lies,
// the current CardRecord and the lookup state that lets a sorted deck list be
// looked up in one pass over the file. One Global exists per run; its owner
// (the window or the command-line program) passes it to whatever needs cards.
//
// Cards are looked up only inside a command (a load, a recount, a build),
// through the CardData that command holds. At its first lookup the CardData
// reads the whole card data file with plain reads (InputFile: one open, the
// size asked of the open file, a read loop) and closes it again; every
// lookup of the command then runs over those bytes in memory. Why the whole
// file, once per command:
// - the resume rule's worst case (a deck list in reverse order) passes over
//   the start of the file again for every line; bytes in memory keep that at
//   the speed of a memory pass, where positioned reads would copy the same
//   bytes from the system again and again;
// - a command sees one version of the file: one replaced by a rename
//   meanwhile is read whole in one version or the other, one cut short while
//   it is read is that command's read error, and the next command reads
//   whatever is there then;
// - nothing stays open between commands, so Tandrel can rewrite the file
//   while the program runs, on every system; and there is no mapping whose
//   vanished pages would need a fault handler for the whole process.
// The price is memory of the file's size, which kMaxCardDataBytes bounds,
// and one copy of the file per command; the lookups themselves scan the
// small keys CardBytes makes of the records as lookups first reach them,
// and compare a record whole only where its key fits. Global keeps the last
// command's bytes so that the copy is made only when the file has changed.
// The next command still opens the file and asks the open file its identity
// (file number, size, the times of its last changes); only an identical file
// is taken from memory. A file changed within the clock's granularity of that
// identity could look unchanged (the times of two writes in one clock tick
// are equal), so bytes are kept only from a file whose last change lies
// kSettledAge in the past when it is read: the test git uses against its
// "racily clean" index entries.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <mervick/cards/card_bytes.h>
#include <mervick/cards/card_record.h>
#include <mervick/files/file_io.h>
#include <mervick/text/byte_order.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>  // kMissingCardDataMessage

namespace mervick {

/// The largest card data file a command reads into memory: 64 MiB, about
/// 600,000 records. Real card sets hold a few thousand cards (well under a
/// megabyte), so a file this large is not a card data file, and reading it
/// whole would only cost the player memory.
inline constexpr std::uint64_t kMaxCardDataBytes = std::uint64_t{64} << 20;
/// The most cards a file within kMaxCardDataBytes holds, and so the most the
/// card data writer writes: a larger file is one every reader refuses.
inline constexpr std::uint64_t kMaxCards = kMaxCardDataBytes / kRecordSize;

/// Why a card data file of `size` bytes (above kMaxCardDataBytes) is refused:
/// "<size> bytes is too large for a card data file (at most 64 MiB, about
/// 599186 cards)", as a lookup, `mervick-cli check` and the writer say it.
std::string CardDataTooLarge(std::uint64_t size);

/// How long ago a card data file's last change must lie before a command's
/// bytes of it are kept for the next command (see above).
inline constexpr std::chrono::seconds kSettledAge{2};

/// The name the last successful lookup found. A found name is a record's
/// whole `Name`, so it fits in kNameCapacity bytes and is kept inline: a
/// load copies one per line, without a call or an allocation.
class FoundName final {
public:
    /// `name` must fit (at most kNameCapacity bytes).
    void Assign(std::string_view name) noexcept {
        m_size = static_cast<std::uint8_t>(name.size());
        CopyBytes(m_bytes.data(), name.data(), name.size());
    }
    std::string_view View() const noexcept { return {m_bytes.data(), m_size}; }
    operator std::string_view() const noexcept { return View(); }
    friend bool operator==(const FoundName& a, const FoundName& b) noexcept {
        return a.View() == b.View();
    }
    friend bool operator==(const FoundName& a, std::string_view b) noexcept {
        return a.View() == b;
    }

private:
    static_assert(kNameCapacity <= 0xFF);
    std::array<char, kNameCapacity> m_bytes{};
    std::uint8_t m_size = 0;
};

/// Where the last successful lookup left off.
struct LookupState final {
    FoundName lastFoundName;          ///< empty before the first find
    std::int32_t resumePosition = 0;  ///< index of the record after the last one found
};

namespace detail {

/// CardLookup over the bytes of a card data file already in memory; `source`
/// names the file in failure messages. Fills `current` and, on a find,
/// updates `state`. Throws IoError for a missing record 0 or a partial record.
bool LookupInBytes(const CardBytes& file, std::string_view name, LookupState& state,
                   CardRecord& current, std::string_view source);

/// The first `size` bytes of `file` (the size the open file had when it was
/// asked), read from its start. Throws IoError naming the file when `size`
/// is above kMaxCardDataBytes, when a read fails, or when the file ends
/// before `size` bytes (it was cut short meanwhile).
std::unique_ptr<unsigned char[]> ReadCardDataBytes(InputFile& file, std::uint64_t size);

/// Lexicographic order over unsigned bytes, the shorter prefix first.
inline int CompareNames(std::string_view a, std::string_view b) noexcept {
    return CompareBytes(a, b);
}
}  // namespace detail

/// Whether a card data path names a regular file the user may open (links
/// followed), judged without reading it. When nothing is there (or a folder
/// on the way is missing): kMissingCardDataMessage, of kind
/// ProblemKind::Missing. When something stands there that is not a card
/// data file, or is out of reach, why, naming the file: "Cannot open '…':
/// Permission denied" (a folder on the way the user may not enter, a file
/// the user may not read or another program holds locked), "Cannot use
/// '…': it is a folder, not a card data file", "…: it is a FIFO, …".
Problem JudgeCardDataPath(const std::filesystem::path& path);

/// Card data access: where the card data file is, the current CardRecord and
/// the lookup state. Lookups go through a CardData.
class Global final {
public:
    Global();
    ~Global();
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    /// The start-up check: remembers the program directory (with its
    /// trailing separator) and the card data path beside it, and tells
    /// whether a regular file exists there. Shows nothing: the caller
    /// reports StartupProblem() when it answers false.
    bool StartupCheck(const std::filesystem::path& programDirectory);
    /// The same for a card data file found elsewhere (an installed program's
    /// per-user file, see FindLocations).
    bool StartupCheck(const std::filesystem::path& programDirectory,
                      const std::filesystem::path& cardDataPath);

    /// Uses `path` as the card data file (the command line's --cards).
    void SetCardDataPath(const std::filesystem::path& path);

    /// Why the last start-up check found no card data file
    /// (JudgeCardDataPath); none when it found one.
    const Problem& StartupProblem() const { return m_startupProblem; }

    const std::filesystem::path& ProgramDirectory() const { return m_programDirectory; }
    const std::filesystem::path& CardDataPath() const { return m_cardDataPath; }

    /// The record the last lookup left current, and where it left off. Both
    /// carry over from one command to the next, as the resume rule has it.
    const CardRecord& Current() const { return m_current; }
    const LookupState& Lookup() const { return m_lookup; }

private:
    friend class CardData;
    friend class KeepLookupState;

    std::filesystem::path m_programDirectory;
    std::filesystem::path m_cardDataPath;
    std::string m_cardDataSource;  // the path as failure messages show it
    Problem m_startupProblem;
    CardRecord m_current;
    LookupState m_lookup;
    // The bytes a command read of a settled file, for the next command while
    // the file keeps this identity at this path.
    std::shared_ptr<const CardBytes> m_keptBytes;
    FileIdentity m_keptIdentity;
    std::filesystem::path m_keptPath;
};

/// The card data file as one command reads it, and the only way to look a
/// card up. Hold one for the whole command and pass it to every step:
///
///   CardData cards(global);
///   LoadSelection(reader, cards, ...);
///   CountTypesWithCopies(selection, settings, cards);
///
/// A command that looks nothing up reads nothing, so a missing card data
/// file fails only a command that needs it, at its first lookup.
class CardData final {
public:
    explicit CardData(Global& global) noexcept : m_global(global) {}
    CardData(const CardData&) = delete;
    CardData& operator=(const CardData&) = delete;

    /// Finds the record whose `Name` equals `name` byte for byte and makes it
    /// current. A name greater than the last found name is searched from the
    /// record after that one, any other name from record 0. The first lookup
    /// reads the file; a lookup after a failed read tries the read again.
    /// Throws IoError when the file cannot be opened or read, is larger than
    /// kMaxCardDataBytes, or a record the lookup must read is incomplete.
    bool CardLookup(std::string_view name);

    const CardRecord& Current() const { return m_global.m_current; }

private:
    friend class KeepLookupState;
    Global& m_global;
    std::shared_ptr<const CardBytes> m_bytes;  ///< none until the first lookup
};

/// Puts the lookup state back as it was when it was made. A command that
/// looks cards up only to show them (the statistics) must not move where the
/// next command's lookups resume, or having the figures on screen would
/// change the next deck.
class KeepLookupState final {
public:
    explicit KeepLookupState(CardData& cards)
        : m_global(cards.m_global), m_current(m_global.m_current), m_lookup(m_global.m_lookup) {}
    ~KeepLookupState() {
        m_global.m_current = m_current;
        m_global.m_lookup = std::move(m_lookup);
    }
    KeepLookupState(const KeepLookupState&) = delete;
    KeepLookupState& operator=(const KeepLookupState&) = delete;

private:
    Global& m_global;
    CardRecord m_current;
    LookupState m_lookup;
};

}  // namespace mervick
