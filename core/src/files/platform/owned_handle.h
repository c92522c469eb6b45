#pragma once
// A handle the system gave us, closed when it goes: what owning means (moved,
// released, closed once) is written here once; each system's handle.h says
// what its handles are and how one closes.

#include <utility>

namespace mervick::platform {

/// `Calls` gives `Native` (the handle's type), `None()` (the value that
/// holds nothing), `IsValid(native)` and `Close(native)` (the system's error
/// code for a failed close, 0 when none).
template <typename Calls>
class OwnedHandle final {
public:
    using Native = typename Calls::Native;

    OwnedHandle() = default;
    explicit OwnedHandle(Native native) noexcept : m_native(native) {}
    ~OwnedHandle() { Close(); }
    OwnedHandle(OwnedHandle&& other) noexcept : m_native(other.Release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            Close();
            m_native = other.Release();
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    Native Get() const noexcept { return m_native; }
    bool IsValid() const noexcept { return Calls::IsValid(m_native); }
    Native Release() noexcept { return std::exchange(m_native, Calls::None()); }
    /// Closes now; the system's error for a failed close (a write the disk
    /// refused late, on some file systems), 0 when none.
    int Close() noexcept {
        const Native native = Release();
        return Calls::IsValid(native) ? Calls::Close(native) : 0;
    }

private:
    Native m_native = Calls::None();
};

}  // namespace mervick::platform
