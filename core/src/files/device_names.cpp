// Windows' reserved device names, as a rule on bytes, so it is tested on
// every system while only Windows applies it.

#include <array>
#include <iterator>
#include <string>
#include <utility>

#include <mervick/files/device_names.h>
#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>

namespace mervick {
namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

std::string ReservedDeviceName(std::string_view bytes) {
    std::size_t start = bytes.size();
    while (start > 0 && !IsSeparator(bytes[start - 1])) {
        --start;
    }
    std::string_view name = bytes.substr(start);
    // "C:nul" is nul in the current folder of drive C.
    if (start == 0 && name.size() >= 2 && name[1] == ':') {
        name.remove_prefix(2);
    }
    name = name.substr(0, name.find_first_of(".:"));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    std::string upper;
    for (const char c : name) {
        upper += Upper(c);
    }
    constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (const std::string_view device : kPlain) {
        if (upper == device) {
            return upper;
        }
    }
    if (upper.size() < 4 || (!upper.starts_with("COM") && !upper.starts_with("LPT"))) {
        return "";
    }
    const std::string_view number = std::string_view(upper).substr(3);
    // COM0 and LPT0 too: Windows 11 keeps them, and a name must not save on
    // one Windows and open a port on another.
    if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') {
        return upper;
    }
    // The superscript digits one, two and three (UTF-8), which Windows takes
    // for 1, 2 and 3; shown in the program's single-byte messages.
    constexpr std::array<std::pair<std::string_view, char>, 3> kSuperscripts = {{
        {"\xC2\xB9", '\xB9'},
        {"\xC2\xB2", '\xB2'},
        {"\xC2\xB3", '\xB3'},
    }};
    for (const auto& [utf8, latin1] : kSuperscripts) {
        if (number == utf8) {
            return upper.substr(0, 3) + latin1;
        }
    }
    return "";
}

bool NamesAStream(std::string_view bytes) {
    std::string_view rest = bytes;
    if (rest.size() >= 4 && IsSeparator(rest[0]) && IsSeparator(rest[1]) &&
        (rest[2] == '?' || rest[2] == '.') && IsSeparator(rest[3])) {
        rest.remove_prefix(4);
    }
    if (rest.size() >= 2 && rest[1] == ':' && Upper(rest[0]) >= 'A' && Upper(rest[0]) <= 'Z') {
        rest.remove_prefix(2);
    }
    return rest.find(':') != std::string_view::npos;
}

Problem UnusableNameProblem(const std::filesystem::path& path) {
    if constexpr (kDeviceNamesReserved) {
        const std::string device = ReservedDeviceName(PathBytes(path));
        if (!device.empty()) {
            return Problem(device + " is a device name Windows reserves");
        }
        if (NamesAStream(PathBytes(path))) {
            return Problem(
                "a colon makes it a hidden stream of another file on Windows, not a file of "
                "its own");
        }
        const std::filesystem::path parts = path.relative_path();
        for (auto part = parts.begin(); part != parts.end(); ++part) {
            // UTF-16 units: a Windows path's own.
            const std::size_t length = part->native().size();
            if (length <= kWindowsNameLimit) {
                continue;
            }
            const std::string tooLong =
                std::to_string(length) + " characters long, more than the " +
                std::to_string(kWindowsNameLimit) + " a name may have on Windows";
            if (std::next(part) == parts.end()) {
                return Problem("its name is " + tooLong);
            }
            return Problem("the folder name " + QuotedPath(*part) + " is " + tooLong);
        }
    }
    return {};
}

}  // namespace mervick
