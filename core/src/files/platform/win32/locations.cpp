// The player's folders on Windows: settings under the roaming application
// data folder (%APPDATA%\Mervick), the player's own card data under the
// local one (%LOCALAPPDATA%\Mervick), as Windows programs keep them.

#include <windows.h>
// <shlobj.h> and <knownfolders.h> build on <windows.h>.
#include <cwchar>
#include <knownfolders.h>
#include <shlobj.h>
#include <string>

#include <mervick/files/locations.h>
#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>

#include "../file_primitives.h"
#include "../folder_trust.h"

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

namespace platform {

int MakeFolder(const fs::path& folder) {
    // A new folder takes the access list of the folder above it, under
    // AppData the player's alone. A folder one may not create in ("C:\Users")
    // may exist all the same: the caller looks.
    if (::CreateDirectoryW(folder.c_str(), nullptr) != 0) {
        return 0;
    }
    const int error = LastSystemError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED ? 0 : error;
}

fs::path RealFolder(const fs::path& folder, std::error_code& error) {
    error.clear();
    return folder;
}

int OwnershipOf(const fs::path& path, NameOwnership& ownership) {
    // The player's application data folder is guarded by its access list,
    // which the system applies to every open: every name counts as the
    // player's, so the settings are kept as they always were here.
    ownership = {};
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const int error = LastSystemError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
    }
    ownership.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? NameKind::Link
                     : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? NameKind::Folder
                                                                      : NameKind::Other;
    ownership.ownedByUser = true;
    return 0;
}

}  // namespace platform

}  // namespace mervick
