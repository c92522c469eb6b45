// The player's folders on POSIX: the XDG base directory rules.

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include <mervick/errors.h>
#include <mervick/locations.h>
#include <mervick/system_error.h>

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

void CreateFolderFor(const fs::path& file) {
    const fs::path folder = file.parent_path();
    if (folder.empty()) {
        return;
    }
    // Made one level at a time, so every new folder gets 0700 and an
    // existing one keeps the permissions its owner gave it.
    fs::path partial;
    for (const fs::path& element : folder) {
        partial /= element;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            throw SystemError("Cannot create the folder", partial, errno);
        }
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw FileError("Cannot create the folder", folder, "not a folder");
    }
}

}  // namespace mervick
