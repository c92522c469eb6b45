#pragma once
// Small pieces the POSIX implementations of the platform layer share.

#include <cerrno>
#include <unistd.h>

#include "../owned_handle.h"

namespace mervick::posix {

struct DescriptorCalls final {
    using Native = int;
    static int None() noexcept { return -1; }
    static bool IsValid(int fd) noexcept { return fd >= 0; }
    static int Close(int fd) noexcept { return ::close(fd) == 0 ? 0 : errno; }
};

/// A file descriptor that closes itself.
using Descriptor = platform::OwnedHandle<DescriptorCalls>;

/// Makes a system call again for as long as a signal interrupts it: the
/// program's own files are never a reason to give up on EINTR.
template <typename Call>
auto RetryOnInterrupt(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

}  // namespace mervick::posix

namespace mervick::platform {

/// The system's self-closing handle, as the shared code holds it.
using NativeFile = posix::Descriptor;

}  // namespace mervick::platform
