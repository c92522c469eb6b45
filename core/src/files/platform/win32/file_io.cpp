// Outside input on Windows. CreateFileW never waits for a writer the way a
// POSIX FIFO open does, and a handle is never inherited unless asked for;
// what is opened is judged on the handle (GetFileType, then
// GetFileInformationByHandle), never by asking the path first.

#include <limits>
#include <string>
#include <windows.h>

#include <mervick/files/device_names.h>
#include <mervick/files/file_io.h>
#include <mervick/files/system_error.h>
#include <mervick/text/errors.h>

#include "../file_primitives.h"

namespace mervick {

namespace win32 {

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) noexcept {
    FileIdentity identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    identity.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    const std::uint64_t ticks = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime;
    // 100-ns ticks since 1601, as nanoseconds since 1970.
    constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
    identity.modifiedNs = (static_cast<std::int64_t>(ticks) - kTicksFrom1601To1970) * 100;
    identity.changedNs = identity.modifiedNs;
    return identity;
}

}  // namespace win32

namespace {

HANDLE AsHandle(std::intptr_t handle) noexcept {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

bool PathIdentity(const std::filesystem::path& path, FileIdentity& identity) noexcept {
    // No access asked for: only the file's attributes are read, so opening
    // disturbs nothing and follows links to their target.
    win32::Handle file(::CreateFileW(path.c_str(), 0, win32::kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.IsValid() || ::GetFileInformationByHandle(file.Get(), &info) == 0) {
        return false;
    }
    identity = win32::IdentityOf(info);
    return true;
}

InputFile::InputFile(const std::filesystem::path& path, const std::filesystem::path& named)
    : m_path(named) {
    if (const Problem problem = UnusableNameProblem(path)) {
        throw FileError("Cannot open", m_path, problem.text());
    }
    win32::Handle file(::CreateFileW(path.c_str(), GENERIC_READ, win32::kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) {
        const int error = LastSystemError();
        // A folder cannot be opened for reading without backup rights; its
        // attributes only word the refusal, they decide nothing.
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            throw FileError("Cannot open", m_path, "Is a directory");
        }
        throw SystemError("Cannot open", m_path, error);
    }
    // A console, a printer port or a named pipe is not a card file or a
    // deck list.
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK) {
        throw FileError("Cannot open", m_path, "not a regular file");
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(file.Get(), &info) == 0) {
        throw SystemError("Cannot open", m_path, LastSystemError());
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw FileError("Cannot open", m_path, "Is a directory");
    }
    m_identity = win32::IdentityOf(info);
    m_handle = reinterpret_cast<std::intptr_t>(file.Release());
}

namespace platform {

void CloseNativeHandle(std::intptr_t handle) noexcept {
    win32::Handle(AsHandle(handle)).Close();
}

}  // namespace platform

std::size_t InputFile::Read(std::span<char> buffer) {
    const auto wanted =
        static_cast<DWORD>(std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
    DWORD read = 0;
    if (::ReadFile(AsHandle(m_handle), buffer.data(), wanted, &read, nullptr) == 0) {
        throw SystemError("Read error in", m_path, LastSystemError());
    }
    return read;
}

std::uint64_t InputFile::Size() const {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(AsHandle(m_handle), &size) == 0) {
        throw SystemError("Read error in", m_path, LastSystemError());
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace mervick
