#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "parent_console.h"

namespace mervick::app {

namespace {

/// A handle the C library can write through: a console, a pipe or a file.
/// A window program started without redirection has none, or an inherited
/// value that names nothing.
bool Leads(DWORD stream) {
    const HANDLE handle = ::GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

std::FILE* Reach(DWORD stream, std::FILE* standard) {
    if (Leads(stream)) {
        return standard;
    }
    // Windows starts a window program without a console; Wine hands it its
    // parent's, and joining then fails as "access denied".
    if (::AttachConsole(ATTACH_PARENT_PROCESS) == 0 && ::GetLastError() != ERROR_ACCESS_DENIED) {
        return standard;
    }
    // A stream of its own on the console: reopening stdout itself fails
    // where the C library never gave it a descriptor.
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return standard;
    }
    const int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(console), _O_TEXT);
    if (descriptor < 0) {
        ::CloseHandle(console);
        return standard;
    }
    std::FILE* file = ::_fdopen(descriptor, "w");
    if (file == nullptr) {
        ::_close(descriptor);
        return standard;
    }
    return file;  // flushed and closed at exit, as the standard streams are
}

}  // namespace

std::FILE* ConsoleOutput() {
    return Reach(STD_OUTPUT_HANDLE, stdout);
}

std::FILE* ConsoleError() {
    return Reach(STD_ERROR_HANDLE, stderr);
}

}  // namespace mervick::app
