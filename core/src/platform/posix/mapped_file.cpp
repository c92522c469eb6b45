#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <utility>

#include <mervick/mapped_file.h>
#include <mervick/system_error.h>

namespace mervick {

MappedFile::MappedFile(const std::filesystem::path& path) {
    const InputFile file(path);
    m_identity = file.Identity();
    m_opened = true;
    if (m_identity.size == 0) {
        return;  // mmap refuses 0 bytes; an empty file is no bytes
    }
    const auto size = static_cast<std::size_t>(m_identity.size);
    void* data =
        ::mmap(nullptr, size, PROT_READ, MAP_SHARED, static_cast<int>(file.NativeHandle()), 0);
    if (data == MAP_FAILED) {
        throw SystemError("Read error in", path, errno);
    }
    // The mapping keeps the file; the descriptor closes with `file`.
    m_data = static_cast<const unsigned char*>(data);
    m_size = size;
}

MappedFile::~MappedFile() {
    if (m_data != nullptr) {
        ::munmap(const_cast<unsigned char*>(m_data), m_size);
    }
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_identity(other.m_identity),
      m_opened(std::exchange(other.m_opened, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        MappedFile old(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_identity = other.m_identity;
        m_opened = std::exchange(other.m_opened, false);
    }
    return *this;
}

namespace {

/// The scan under way on this thread: where to jump back to, and which
/// addresses are its own.
struct ActiveScan final {
    sigjmp_buf jump;
    const unsigned char* begin;
    const unsigned char* end;
};

thread_local ActiveScan* t_scan = nullptr;
struct sigaction g_previousBusAction {};

void OnBusError(int signal, siginfo_t* info, void* context) {
    ActiveScan* scan = t_scan;
    const auto* address = static_cast<const unsigned char*>(info->si_addr);
    if (scan != nullptr && address >= scan->begin && address < scan->end) {
        siglongjmp(scan->jump, 1);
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

void InstallBusHandler() noexcept {
    static std::once_flag once;
    try {
        std::call_once(once, [] {
            struct sigaction action {};
            action.sa_sigaction = OnBusError;
            // SA_NODEFER keeps SIGBUS unblocked inside the handler, so the
            // jump out of it needs no saved signal mask (saving one costs a
            // system call per scan).
            action.sa_flags = SA_SIGINFO | SA_NODEFER;
            sigemptyset(&action.sa_mask);
            ::sigaction(SIGBUS, &action, &g_previousBusAction);
        });
    } catch (...) {
        // call_once fails only when threads cannot be used at all; the scan
        // then runs unguarded, as it would without a mapping to lose.
    }
}

}  // namespace

std::size_t GuardedScan(std::span<const unsigned char> bytes, MappedScan scan,
                        void* context) noexcept {
    InstallBusHandler();
    // Every local here and in `scan` is trivially destructible, so the jump
    // back from the handler skips no destructor.
    ActiveScan active;
    active.begin = bytes.data();
    active.end = bytes.data() + bytes.size();
    if (sigsetjmp(active.jump, 0) != 0) {
        t_scan = nullptr;
        return kScanFaulted;
    }
    t_scan = &active;
    const std::size_t result = scan(bytes, context);
    t_scan = nullptr;
    return result;
}

}  // namespace mervick
