// The player's folders on Windows: settings under the roaming application
// data folder (%APPDATA%\Mervick), the player's own card data under the
// local one (%LOCALAPPDATA%\Mervick), as Windows programs keep them.

#include <windows.h>
// <shlobj.h> and <knownfolders.h> build on <windows.h>.
#include <cwchar>
#include <knownfolders.h>
#include <shlobj.h>
#include <string>

#include <mervick/errors.h>
#include <mervick/locations.h>
#include <mervick/native_path.h>
#include <mervick/system_error.h>

namespace mervick {
namespace {

namespace fs = std::filesystem;

/// The folder's bytes: the environment variable first (what %APPDATA% means
/// to the player, and what a test or a portable launcher may set), the
/// shell's known folder when it is unset.
std::optional<std::string> KnownFolder(const KNOWNFOLDERID& id, const wchar_t* variable) {
    if (const wchar_t* value = ::_wgetenv(variable); value != nullptr && *value != L'\0') {
        return BytesFromWide(value);
    }
    wchar_t* path = nullptr;
    std::optional<std::string> folder;
    if (::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path) == S_OK &&
        path != nullptr) {
        folder = BytesFromWide(path);
    }
    ::CoTaskMemFree(path);
    return folder;
}

/// `base\Mervick\`, or empty when `base` is unset, empty or relative.
fs::path ProgramFolderIn(const std::optional<std::string>& base) {
    if (!base || base->empty()) {
        return {};
    }
    const fs::path path = PathFromBytes(*base);
    if (!path.is_absolute()) {
        return {};
    }
    return path / std::string(kUserFolderName) / "";
}

}  // namespace

LocationEnvironment LocationEnvironment::FromProcess() {
    LocationEnvironment environment;
    environment.appData = KnownFolder(FOLDERID_RoamingAppData, L"APPDATA");
    environment.localAppData = KnownFolder(FOLDERID_LocalAppData, L"LOCALAPPDATA");
    return environment;
}

fs::path UserConfigDirectory(const LocationEnvironment& environment) {
    return ProgramFolderIn(environment.appData);
}

fs::path UserDataDirectory(const LocationEnvironment& environment) {
    return ProgramFolderIn(environment.localAppData);
}

void CreateFolderFor(const fs::path& file) {
    const fs::path folder = file.parent_path();
    if (folder.empty()) {
        return;
    }
    // One level at a time; a new folder takes the access list of the folder
    // above it, under AppData the player's alone.
    fs::path partial;
    for (const fs::path& element : folder) {
        partial /= element;
        if (!partial.has_relative_path()) {
            continue;  // "C:\" itself
        }
        if (::CreateDirectoryW(partial.c_str(), nullptr) == 0) {
            const int error = LastSystemError();
            if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) {
                throw SystemError("Cannot create the folder", partial, error);
            }
        }
    }
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        throw FileError("Cannot create the folder", folder, "not a folder");
    }
}

}  // namespace mervick
