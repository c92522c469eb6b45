#pragma once
// Small pieces the Windows implementations of the platform layer share.

#include <cstdint>
#include <windows.h>
// <windows.h> names ReplaceFileA or ReplaceFileW ReplaceFile; ours is the
// one writer, which sees this header through the file primitives.
#undef ReplaceFile

#include <mervick/files/file_io.h>

#include "../owned_handle.h"

namespace mervick::win32 {

struct HandleCalls final {
    using Native = HANDLE;
    static HANDLE None() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE handle) noexcept {
        return handle != nullptr && handle != INVALID_HANDLE_VALUE;
    }
    static int Close(HANDLE handle) noexcept {
        return ::CloseHandle(handle) != 0 ? 0 : static_cast<int>(::GetLastError());
    }
};

/// A kernel handle that closes itself.
using Handle = platform::OwnedHandle<HandleCalls>;

/// Every other program may read, write, rename and delete a file we hold
/// open: Tandrel must be able to rewrite the card data file at any time.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// The identity of an open file (volume, file index, size, last write).
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) noexcept;

}  // namespace mervick::win32

namespace mervick::platform {

/// The system's self-closing handle, as the shared code holds it.
using NativeFile = win32::Handle;

}  // namespace mervick::platform
