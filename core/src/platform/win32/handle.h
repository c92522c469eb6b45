#pragma once
// Small pieces the Windows implementations of the platform layer share.

#include <cstdint>
#include <windows.h>

#include <mervick/file_io.h>

namespace mervick::win32 {

/// A kernel handle that closes itself.
class Handle final {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) noexcept : m_handle(handle) {}
    ~Handle() { Close(); }
    Handle(Handle&& other) noexcept : m_handle(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Close();
            m_handle = other.Release();
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const noexcept { return m_handle; }
    bool IsValid() const noexcept {
        return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE;
    }
    HANDLE Release() noexcept {
        HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle;
    }
    void Close() noexcept {
        if (IsValid()) {
            ::CloseHandle(m_handle);
        }
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

/// Every other program may read, write, rename and delete a file we hold
/// open: Tandrel must be able to rewrite the card data file at any time.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// The identity of an open file (volume, file index, size, last write).
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) noexcept;

}  // namespace mervick::win32
