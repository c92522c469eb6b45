#pragma once
// The card data side of the program's state: where the card data file lies,
// the current CardRecord and the lookup state that lets a sorted deck list be
// looked up in one pass over the file. One Global exists per run; its owner
// (the window or the command-line program) passes it to whatever needs cards.
//
// The card data file is mapped while a command reads it. Another program
// may cut the file short meanwhile, and touching a page past its new end
// raises SIGBUS; so the core installs a SIGBUS handler for the whole
// process at the first lookup (mapped_file.h). It ends only a scan of ours
// with a read error; a SIGBUS anywhere else goes on to the handler that was
// installed before the core's, or, when there was none, ends the program
// as it would have without it. A program that installs its own SIGBUS
// handler after the first lookup takes over and should chain to ours.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <mervick/card_record.h>
#include <mervick/mapped_file.h>
#include <mervick/messages.h>  // kMissingCardDataMessage

namespace mervick {

inline constexpr std::string_view kCardDataFileName = "CardStat.Dat";

/// Where the last successful lookup left off.
struct LookupState final {
    std::string lastFoundName;        ///< empty before the first find
    std::int32_t resumePosition = 0;  ///< index of the record after the last one found
};

namespace detail {

/// CardLookup over the bytes of a card data file already in memory; `source`
/// names the file in failure messages. Fills `current` and, on a find,
/// updates `state`. Throws IoError for a missing record 0 or a partial record.
bool LookupInBytes(std::span<const unsigned char> file, std::string_view name, LookupState& state,
                   CardRecord& current, std::string_view source);

/// LookupInBytes over a mapped file that another program may cut short
/// meanwhile: a page gone from under the scan is a read error (IoError), not
/// the end of the program.
bool GuardedLookupInBytes(std::span<const unsigned char> file, std::string_view name,
                          LookupState& state, CardRecord& current, std::string_view source);

/// Lexicographic order over unsigned bytes, the shorter prefix first.
int CompareNames(std::string_view a, std::string_view b) noexcept;
}  // namespace detail

/// Card data access: the card data file, the current CardRecord and CardLookup.
class Global final {
public:
    Global();
    ~Global();
    Global(const Global&) = delete;
    Global& operator=(const Global&) = delete;

    /// The start-up check: remembers the program directory (with its
    /// trailing separator) and the card data path beside it, and tells
    /// whether a regular file exists there. Shows nothing: the caller
    /// reports kMissingCardDataMessage.
    bool StartupCheck(const std::filesystem::path& programDirectory);
    /// The same for a card data file found elsewhere (an installed program's
    /// per-user file, see FindLocations).
    bool StartupCheck(const std::filesystem::path& programDirectory,
                      const std::filesystem::path& cardDataPath);

    /// Uses `path` as the card data file (the command line's --cards).
    void SetCardDataPath(const std::filesystem::path& path);

    const std::filesystem::path& ProgramDirectory() const { return m_programDirectory; }
    const std::filesystem::path& CardDataPath() const { return m_cardDataPath; }

    /// Finds the record whose `Name` equals `name` byte for byte and makes it
    /// current. A name greater than the last found name is searched from the
    /// record after that one, any other name from record 0. Reads the file's
    /// current contents every time. Throws IoError when the file cannot be
    /// opened or a record it must read is incomplete.
    bool CardLookup(std::string_view name);

    const CardRecord& Current() const { return m_current; }
    const LookupState& Lookup() const { return m_lookup; }

    /// Holds the card data file open for one command (a load, a recount, a
    /// build): the file's identity is asked for at the command's first lookup
    /// only, while every lookup still reads its bytes afresh through the
    /// shared mapping. Without a session, every lookup asks anew.
    ///
    ///   { Global::Session session(global); for (...) global.CardLookup(name); }
    class Session final {
    public:
        explicit Session(Global& global) : m_global(global) { ++m_global.m_sessionDepth; }
        ~Session() {
            if (--m_global.m_sessionDepth == 0) {
                m_global.m_sessionChecked = false;
                m_global.ReleaseHeldMapping();
            }
        }
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        Global& m_global;
    };

private:
    /// Unmaps the card data file between commands where a mapping would keep
    /// other programs from rewriting it (kMappingHoldsTheFileLength).
    void ReleaseHeldMapping() noexcept {
        if constexpr (kMappingHoldsTheFileLength) {
            m_file = MappedFile();
        }
    }

    std::filesystem::path m_programDirectory;
    std::filesystem::path m_cardDataPath;
    CardRecord m_current;
    LookupState m_lookup;
    MappedFile m_file;  // kept mapped between lookups (between commands only on POSIX)
    std::filesystem::path m_mappedPath;  // the path m_file was mapped from
    std::string m_cardDataSource;        // the path as failure messages show it
    int m_sessionDepth = 0;
    bool m_sessionChecked = false;  // the file's identity was asked for in this session
};

}  // namespace mervick
