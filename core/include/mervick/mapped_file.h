#pragma once
// The card data file, mapped read-only. Another program may cut the file
// short while it is mapped; touching a page past its new end then raises a
// hardware fault (SIGBUS on POSIX). The only code that touches mapped bytes
// runs inside GuardedScan, which turns that fault into a plain result.
//
// On POSIX the first GuardedScan installs a SIGBUS handler for the process
// (once, with sigaction). A fault at an address outside the running scan is
// passed on to the handler that was installed before it (or, when there was
// none, the default action ends the program as it would have).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <span>

#include <mervick/file_io.h>

namespace mervick {

/// Whether a mapping keeps other programs from cutting the file short or
/// rewriting it whole. POSIX: no (a scan may find its pages gone, which
/// GuardedScan answers). Windows: yes, SetEndOfFile fails while a view
/// exists; so there a mapping must not outlive the command that reads
/// through it, or Tandrel could not save the card data file meanwhile.
#ifdef _WIN32
inline constexpr bool kMappingHoldsTheFileLength = true;
#else
inline constexpr bool kMappingHoldsTheFileLength = false;
#endif

/// A whole file mapped for reading; unmapped when destroyed.
class MappedFile final {
public:
    MappedFile() = default;
    /// Opens `path` as outside input (InputFile's rules: without waiting,
    /// a regular file judged on the open handle) and maps all of it. An
    /// empty file maps as no bytes. Throws IoError naming the path.
    explicit MappedFile(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const unsigned char> Bytes() const noexcept { return {m_data, m_size}; }
    /// The identity the file had when it was mapped.
    const FileIdentity& Identity() const noexcept { return m_identity; }
    bool IsMapped() const noexcept { return m_data != nullptr || m_opened; }

private:
    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    FileIdentity m_identity;
    bool m_opened = false;
};

/// A scan over mapped bytes. It must be plain code: no exception, no
/// allocation, and only trivially destructible locals, because a fault
/// leaves it at once without unwinding. Its result is a record index or
/// any count the caller defines (never kScanFaulted).
using MappedScan = std::size_t (*)(std::span<const unsigned char> bytes, void* context) noexcept;

/// GuardedScan's result when the bytes vanished under the scan.
inline constexpr std::size_t kScanFaulted = std::numeric_limits<std::size_t>::max();

/// Runs scan(bytes, context). A fault on a page of `bytes` ends the scan
/// and gives kScanFaulted; any other fault is not ours and goes on to the
/// earlier handler. Strings are built and exceptions thrown by the caller,
/// after this returns.
std::size_t GuardedScan(std::span<const unsigned char> bytes, MappedScan scan,
                        void* context) noexcept;

}  // namespace mervick
