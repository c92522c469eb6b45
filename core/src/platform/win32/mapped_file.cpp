// The card data file mapped on Windows (CreateFileMappingW, MapViewOfFile).
//
// "Cut short while read" is not what it is on POSIX. While a view of the file
// exists, Windows refuses to make the file shorter (SetEndOfFile fails with
// ERROR_USER_MAPPED_FILE), so the bytes of a mapped card data file never
// vanish because another program truncated it. What remains is a page that
// cannot be read in: the file lies on a network share or a removable drive
// that goes away, or the disk fails, while the scan touches the page. The
// system then raises EXCEPTION_IN_PAGE_ERROR at the touching instruction,
// which GuardedScan turns into kScanFaulted as it does SIGBUS on POSIX.
//
// How the scan is left: a vectored exception handler sees the fault first.
// When it lies inside the running scan's bytes, the handler lets the thread
// continue in a landing function instead of the faulting instruction, and
// the landing function jumps back into GuardedScan (__builtin_setjmp /
// __builtin_longjmp, which unwind nothing: the scan owns nothing). The jump
// thus starts from ordinary code, not from inside the system's exception
// dispatch. Any other fault is left to the handlers after ours.

#include <limits>
#include <mutex>
#include <utility>
#include <windows.h>

#include <mervick/errors.h>
#include <mervick/mapped_file.h>
#include <mervick/system_error.h>

#include "handle.h"

namespace mervick {
namespace {

struct ScanState final {
    void* jump[5];  // __builtin_setjmp's buffer
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
};

thread_local ScanState* t_scan = nullptr;

[[noreturn]] void LeaveFaultedScan() {
    __builtin_longjmp(t_scan->jump, 1);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    const ScanState* scan = t_scan;
    if (scan == nullptr || record->NumberParameters < 2 ||
        (record->ExceptionCode != EXCEPTION_IN_PAGE_ERROR &&
         record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // Both codes give the faulting address as their second parameter.
    const auto* address = reinterpret_cast<const unsigned char*>(record->ExceptionInformation[1]);
    if (address < scan->begin || address >= scan->end) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    CONTEXT* context = pointers->ContextRecord;
    // A fresh, aligned frame below the faulting one, as if just called.
    context->Rsp = ((context->Rsp - 512) & ~DWORD64{15}) - 8;
    context->Rip = reinterpret_cast<DWORD64>(&LeaveFaultedScan);
    return EXCEPTION_CONTINUE_EXECUTION;
}

void InstallExceptionHandler() {
    static std::once_flag once;
    // First in line, so a debugger's or runtime's handler does not see
    // faults that are ours.
    std::call_once(once, [] { ::AddVectoredExceptionHandler(1, OnException); });
}

}  // namespace

MappedFile::MappedFile(const std::filesystem::path& path) {
    InputFile file(path);
    const std::uint64_t size = file.Size();
    m_identity = file.Identity();
    m_opened = true;
    if (size == 0) {
        return;  // an empty file cannot be mapped and has no bytes anyway
    }
    if (size > std::numeric_limits<std::size_t>::max()) {
        throw FileError("Read error in", path, "the file is too large to map");
    }
    win32::Handle mapping(::CreateFileMappingW(reinterpret_cast<HANDLE>(file.NativeHandle()),
                                               nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping.IsValid()) {
        throw SystemError("Read error in", path, LastSystemError());
    }
    // The view keeps the file's section alive; both handles can go.
    void* view = ::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) {
        throw SystemError("Read error in", path, LastSystemError());
    }
    m_data = static_cast<const unsigned char*>(view);
    m_size = static_cast<std::size_t>(size);
}

MappedFile::~MappedFile() {
    if (m_data != nullptr) {
        ::UnmapViewOfFile(m_data);
    }
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_identity(other.m_identity),
      m_opened(std::exchange(other.m_opened, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        if (m_data != nullptr) {
            ::UnmapViewOfFile(m_data);
        }
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_identity = other.m_identity;
        m_opened = std::exchange(other.m_opened, false);
    }
    return *this;
}

std::size_t GuardedScan(std::span<const unsigned char> bytes, MappedScan scan,
                        void* context) noexcept {
    InstallExceptionHandler();
    ScanState state;
    state.begin = bytes.data();
    state.end = bytes.data() + bytes.size();
    if (__builtin_setjmp(state.jump) != 0) {
        t_scan = nullptr;
        return kScanFaulted;
    }
    t_scan = &state;
    const std::size_t result = scan(bytes, context);
    t_scan = nullptr;
    return result;
}

}  // namespace mervick
