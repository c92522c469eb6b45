// The program's folder on Windows: the executable's own wide path.

#include <string>
#include <windows.h>

#include <mervick/files/program_paths.h>
#include <mervick/files/system_error.h>

namespace mervick {

std::filesystem::path ProgramDirectory() {
    // A path may be longer than MAX_PATH; the call cuts it short silently,
    // which the full buffer tells.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            throw IoError("Cannot find the program's own folder: " +
                          SystemErrorText(LastSystemError()));
        }
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    // Appending an empty element gives the folder its trailing separator.
    return std::filesystem::path(name).parent_path() / "";
}

}  // namespace mervick
