#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include <mervick/errors.h>
#include <mervick/global.h>

namespace mervick {
namespace detail {
namespace {

std::string SystemText(int error) {
    return std::generic_category().message(error);
}

std::string ReadErrorMessage(std::string_view source, std::size_t record, std::size_t fileSize) {
    return "Read error in '" + std::string(source) + "': record " + std::to_string(record) +
           " is incomplete (the file holds " + std::to_string(fileSize) + " bytes)";
}

/// Compares a record's `Name` with `name` where the record lies, so a scan
/// copies nothing but the record it leaves current.
bool NameEquals(const unsigned char* record, std::string_view name) noexcept {
    const std::size_t length = std::min<std::size_t>(record[layout::kName], kNameCapacity);
    return length == name.size() &&
           (length == 0 || std::memcmp(record + layout::kName + 1, name.data(), length) == 0);
}

void CopyRecord(const unsigned char* record, CardRecord& current) noexcept {
    std::memcpy(current.bytes.data(), record, kRecordSize);
}

}  // namespace

int CompareNames(std::string_view a, std::string_view b) noexcept {
    // char_traits<char> compares as unsigned char, which is the byte order
    // the card data file is sorted in.
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool LookupInBytes(std::span<const unsigned char> file, std::string_view name, LookupState& state,
                   CardRecord& current, std::string_view source) {
    const std::size_t size = file.size();
    if (size < kRecordSize) {
        throw IoError(ReadErrorMessage(source, 0, size));
    }
    std::size_t start = 0;
    if (CompareNames(name, state.lastFoundName) > 0 && state.resumePosition > 0) {
        start = static_cast<std::size_t>(state.resumePosition);
    }
    if (start * kRecordSize >= size) {
        // No record begins at the start position; record 0 is what was read last.
        CopyRecord(file.data(), current);
        return false;
    }

    std::size_t p = start;
    const unsigned char* record = nullptr;
    for (;;) {
        if ((p + 1) * kRecordSize > size) {
            throw IoError(ReadErrorMessage(source, p, size));
        }
        record = file.data() + p * kRecordSize;
        ++p;
        if (p * kRecordSize >= size || NameEquals(record, name)) {
            break;
        }
    }
    CopyRecord(record, current);
    if (!NameEquals(record, name)) {
        return false;
    }
    state.lastFoundName.assign(name);
    state.resumePosition = static_cast<std::int32_t>(p);
    return true;
}

/// The card data file, mapped read-only and kept between lookups. Each
/// lookup asks the path for its identity once; a file replaced, resized or
/// touched since the mapping is mapped anew, and a file rewritten in place
/// shows its new bytes through the shared mapping anyway.
class MappedFile final {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { Unmap(); }

    /// The mapping as it stands, without asking the path again.
    std::span<const unsigned char> Mapped() const { return {m_data, m_size}; }
    bool IsMapped() const { return m_data != nullptr; }

    std::span<const unsigned char> Bytes(const std::string& shown) {
        struct stat info {};
        if (::stat(shown.c_str(), &info) != 0) {
            const int error = errno;
            Unmap();
            throw IoError("Cannot open '" + shown + "': " + SystemText(error));
        }
        if (!S_ISREG(info.st_mode)) {
            Unmap();
            throw IoError("Cannot open '" + shown + "': not a regular file");
        }
        if (m_data != nullptr && SameFile(info) && shown == m_path) {
            return {m_data, m_size};
        }
        Unmap();
        Map(shown);
        return {m_data, m_size};
    }

private:
    bool SameFile(const struct stat& info) const noexcept {
        return info.st_dev == m_info.st_dev && info.st_ino == m_info.st_ino &&
               info.st_size == m_info.st_size && info.st_mode == m_info.st_mode &&
               info.st_mtim.tv_sec == m_info.st_mtim.tv_sec &&
               info.st_mtim.tv_nsec == m_info.st_mtim.tv_nsec;
    }

    void Map(const std::string& shown) {
        const int fd = ::open(shown.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            throw IoError("Cannot open '" + shown + "': " + SystemText(error));
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            throw IoError("Read error in '" + shown + "': " + SystemText(error));
        }
        if (!S_ISREG(info.st_mode)) {
            ::close(fd);
            throw IoError("Cannot open '" + shown + "': not a regular file");
        }
        const auto size = static_cast<std::size_t>(info.st_size);
        if (size < kRecordSize) {
            // Nothing to map (and mmap refuses 0 bytes): record 0 is missing.
            ::close(fd);
            throw IoError(ReadErrorMessage(shown, 0, size));
        }
        void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        const int error = errno;
        ::close(fd);  // the mapping keeps the file itself
        if (data == MAP_FAILED) {
            throw IoError("Read error in '" + shown + "': " + SystemText(error));
        }
        m_data = static_cast<const unsigned char*>(data);
        m_size = size;
        m_info = info;
        m_path = shown;
    }

    void Unmap() noexcept {
        if (m_data != nullptr) {
            ::munmap(const_cast<unsigned char*>(m_data), m_size);
        }
        m_data = nullptr;
        m_size = 0;
    }

    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    struct stat m_info {};
    std::string m_path;
};

namespace {

/// A scan of the mapped card data file under way on this thread. Another
/// program may cut the file short while a command holds it mapped; touching a
/// page past the new end raises SIGBUS, which must end the lookup with a read
/// error rather than end the program.
struct MappedScan final {
    sigjmp_buf jump;
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
};

thread_local MappedScan* t_scan = nullptr;
struct sigaction g_previousBusAction {};

void OnBusError(int signal, siginfo_t* info, void* context) {
    const MappedScan* scan = t_scan;
    const auto* address = static_cast<const unsigned char*>(info->si_addr);
    if (scan != nullptr && address >= scan->begin && address < scan->end) {
        siglongjmp(t_scan->jump, 1);
    }
    // Not a page of ours: whoever handled SIGBUS before handles it now.
    if ((g_previousBusAction.sa_flags & SA_SIGINFO) != 0) {
        g_previousBusAction.sa_sigaction(signal, info, context);
    } else if (g_previousBusAction.sa_handler != SIG_DFL &&
               g_previousBusAction.sa_handler != SIG_IGN) {
        g_previousBusAction.sa_handler(signal);
    } else {
        // Returning runs the faulting access again, now under the default
        // action, so the program ends as it would have without us.
        ::signal(SIGBUS, SIG_DFL);
    }
}

void InstallBusHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        // SA_NODEFER keeps SIGBUS unblocked inside the handler, so jumping out
        // of it needs no saved signal mask (saving one costs a system call
        // per lookup).
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previousBusAction);
    });
}

}  // namespace

bool GuardedLookupInBytes(std::span<const unsigned char> file, std::string_view name,
                          LookupState& state, CardRecord& current, std::string_view source) {
    InstallBusHandler();
    MappedScan scan;
    scan.begin = file.data();
    scan.end = file.data() + file.size();
    // Nothing between here and the scan's reads owns a resource, so the jump
    // back skips no destructor.
    if (sigsetjmp(scan.jump, 0) != 0) {
        t_scan = nullptr;
        throw IoError("Read error in '" + std::string(source) +
                      "': the file was cut short while it was read");
    }
    t_scan = &scan;
    try {
        const bool found = LookupInBytes(file, name, state, current, source);
        t_scan = nullptr;
        return found;
    } catch (...) {
        t_scan = nullptr;
        throw;
    }
}

}  // namespace detail

Global::Global() : m_file(std::make_unique<detail::MappedFile>()) {}
Global::~Global() = default;

bool Global::StartupCheck(const std::filesystem::path& programDirectory) {
    // Appending an empty element gives the directory its trailing separator.
    return StartupCheck(programDirectory, programDirectory / "" / std::string(kCardDataFileName));
}

bool Global::StartupCheck(const std::filesystem::path& programDirectory,
                          const std::filesystem::path& cardDataPath) {
    m_programDirectory = programDirectory / "";
    m_cardDataPath = cardDataPath;
    m_cardDataSource = m_cardDataPath.string();
    m_sessionChecked = false;
    std::error_code error;
    return std::filesystem::is_regular_file(m_cardDataPath, error);
}

void Global::SetCardDataPath(const std::filesystem::path& path) {
    m_cardDataPath = path;
    m_cardDataSource = path.string();
    m_sessionChecked = false;
}

bool Global::CardLookup(std::string_view name) {
    std::span<const unsigned char> bytes;
    if (m_sessionChecked && m_file->IsMapped()) {
        bytes = m_file->Mapped();
    } else {
        // stat() costs more than scanning the records between two names of a
        // sorted deck list, so a session asks for the file's identity once.
        bytes = m_file->Bytes(m_cardDataSource);
        m_sessionChecked = m_sessionDepth > 0;
    }
    try {
        return detail::GuardedLookupInBytes(bytes, name, m_lookup, m_current, m_cardDataSource);
    } catch (const IoError&) {
        // The file changed under the command: the next lookup asks anew.
        m_sessionChecked = false;
        throw;
    }
}

}  // namespace mervick
