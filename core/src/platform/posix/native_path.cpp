/*
 * Carries paths to and from byte strings unchanged, and completes relative ones from the current
 * directory without resolving links.
 */
#include <mervick/native_path.h>

namespace mervick {

// A POSIX path is bytes already.
std::filesystem::path PathFromBytes(std::string_view bytes) {
    return std::filesystem::path(std::string(bytes));
}

std::string PathBytes(const std::filesystem::path& path) {
    return path.native();
}

// When the current directory cannot be determined, the path comes back as given.
std::filesystem::path FullPath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full;
}

// Unlike FullPath this throws on failure. Dots are removed by text alone: /a/./b/../c becomes
// /a/c.
std::filesystem::path NormalFullPath(const std::filesystem::path& path) {
    return std::filesystem::absolute(path).lexically_normal();
}

std::filesystem::path ShownFullPath(const std::filesystem::path& path) {
    return FullPath(path);  // no name here is a device's
}

std::filesystem::path SavedPath(const std::filesystem::path& path) {
    return path;
}

}  // namespace mervick
