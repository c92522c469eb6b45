#include <mervick/native_path.h>

namespace mervick {

// A POSIX path is bytes already.
std::filesystem::path PathFromBytes(std::string_view bytes) {
    return std::filesystem::path(std::string(bytes));
}

std::string PathBytes(const std::filesystem::path& path) {
    return path.native();
}

}  // namespace mervick
