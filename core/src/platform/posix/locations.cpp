// The player's folders on POSIX: the XDG base directory rules.

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include <mervick/locations.h>

#include "../file_primitives.h"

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

}  // namespace platform

}  // namespace mervick
