#include <cerrno>
#include <system_error>

#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>

namespace mervick {

// A POSIX path is bytes already.
std::filesystem::path PathFromBytes(std::string_view bytes) {
    return std::filesystem::path(std::string(bytes));
}

std::string PathBytes(const std::filesystem::path& path) {
    return path.native();
}

std::filesystem::path FullPath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full;
}

std::filesystem::path NormalFullPath(const std::filesystem::path& path) {
    // The library's own exception would reach the player as "filesystem
    // error: cannot make absolute path: Invalid argument []".
    if (path.empty()) {
        throw SystemError("Cannot tell the full name of", path, EINVAL);
    }
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) {
        throw SystemError("Cannot tell the full name of", path, error.value());
    }
    return full.lexically_normal();
}

std::filesystem::path ShownFullPath(const std::filesystem::path& path) {
    return FullPath(path);  // no name here is a device's
}

std::filesystem::path OpenedPath(const std::filesystem::path& path) {
    return path;
}

std::filesystem::path SavedPath(const std::filesystem::path& path) {
    return path;
}

}  // namespace mervick
