#include <cerrno>
#include <cstring>

#include <mervick/files/system_error.h>

namespace mervick {

std::string SystemErrorText(int code) {
    // strerror_r's GNU form returns the text, which may not be the buffer.
    char buffer[256];
    return ::strerror_r(code, buffer, sizeof buffer);
}

int LastSystemError() noexcept {
    return errno;
}

}  // namespace mervick
