#include <cerrno>
#include <string>
#include <unistd.h>

#include <mervick/files/program_paths.h>
#include <mervick/files/system_error.h>

namespace mervick {

std::filesystem::path ProgramDirectory() {
    constexpr const char* kSelf = "/proc/self/exe";
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(kSelf, target.data(), target.size());
        if (length < 0) {
            throw SystemError("Cannot read", kSelf, errno);
        }
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            break;
        }
        target.resize(target.size() * 2);  // cut short: ask again with room
    }
    // Appending an empty element gives the folder its trailing separator.
    return std::filesystem::path(std::move(target)).parent_path() / "";
}

}  // namespace mervick
