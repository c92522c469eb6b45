// The player's folders on POSIX: the XDG base directory rules.

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <mervick/files/locations.h>

#include "../file_primitives.h"
#include "../folder_trust.h"

namespace mervick {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

/// `$variable/mervick/`, or `$HOME/fallback/mervick/` when the variable is
/// unset, empty or not absolute.
fs::path BaseDirectory(const std::optional<std::string>& variable,
                       const std::optional<std::string>& home, std::string_view fallback) {
    fs::path base;
    if (variable && !variable->empty() && fs::path(*variable).is_absolute()) {
        base = fs::path(*variable);
    } else if (home && !home->empty()) {
        base = fs::path(*home) / fallback;
    } else {
        return {};
    }
    return base / std::string(kUserFolderName) / "";
}

}  // namespace

LocationEnvironment LocationEnvironment::FromProcess() {
    LocationEnvironment environment;
    environment.home = Variable("HOME");
    environment.xdgConfigHome = Variable("XDG_CONFIG_HOME");
    environment.xdgDataHome = Variable("XDG_DATA_HOME");
    return environment;
}

fs::path UserConfigDirectory(const LocationEnvironment& environment) {
    return BaseDirectory(environment.xdgConfigHome, environment.home, ".config");
}

fs::path UserDataDirectory(const LocationEnvironment& environment) {
    return BaseDirectory(environment.xdgDataHome, environment.home, ".local/share");
}

namespace platform {

int MakeFolder(const fs::path& folder) {
    // 0700: a new folder is the player's alone; an existing one keeps the
    // permissions its owner gave it.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

fs::path RealFolder(const fs::path& folder, std::error_code& error) {
    return fs::weakly_canonical(folder, error);
}

int OwnershipOf(const fs::path& path, NameOwnership& ownership) {
    ownership = {};
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? 0 : errno;
    }
    ownership.kind = S_ISDIR(info.st_mode)   ? NameKind::Folder
                     : S_ISLNK(info.st_mode) ? NameKind::Link
                                             : NameKind::Other;
    ownership.ownedByUser = info.st_uid == ::geteuid();
    ownership.ownedBySystem = info.st_uid == 0;
    // A link's own permission bits mean nothing; only what it names counts.
    ownership.othersMayWrite = !S_ISLNK(info.st_mode) && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    ownership.sticky = (info.st_mode & S_ISVTX) != 0;
    return 0;
}

}  // namespace platform

}  // namespace mervick
