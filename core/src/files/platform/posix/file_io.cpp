#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mervick/files/file_io.h>
#include <mervick/files/system_error.h>

#include "../file_primitives.h"

namespace mervick {
namespace {

FileIdentity IdentityOf(const struct stat& info) noexcept {
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.file = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                          static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    identity.changedNs = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 +
                         static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return identity;
}

struct stat StatHandle(std::intptr_t handle, const std::filesystem::path& path) {
    struct stat info {};
    if (::fstat(static_cast<int>(handle), &info) != 0) {
        throw SystemError("Read error in", path, errno);
    }
    return info;
}

}  // namespace

bool PathIdentity(const std::filesystem::path& path, FileIdentity& identity) noexcept {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    identity = IdentityOf(info);
    return true;
}

InputFile::InputFile(const std::filesystem::path& path, const std::filesystem::path& named)
    : m_path(named) {
    // O_NONBLOCK: a FIFO without a writer (or a device) would otherwise hold
    // the open for ever. The kind of file is judged below, on the handle.
    posix::Descriptor file(posix::RetryOnInterrupt(
        [&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }));
    if (!file.IsValid()) {
        throw SystemError("Cannot open", m_path, errno);
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        throw SystemError("Cannot open", m_path, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) {
            throw SystemError("Cannot open", m_path, EISDIR);
        }
        throw FileError("Cannot open", m_path, "not a regular file");
    }
    // A regular file never blocks; plain reads from here on. Of the flags
    // F_SETFL changes, the open set O_NONBLOCK alone, so 0 clears just it.
    ::fcntl(file.Get(), F_SETFL, 0);
    m_identity = IdentityOf(info);
    m_handle = file.Release();
}

namespace platform {

void CloseNativeHandle(std::intptr_t handle) noexcept {
    posix::Descriptor(static_cast<int>(handle)).Close();
}

}  // namespace platform

std::size_t InputFile::Read(std::span<char> buffer) {
    const ssize_t count = posix::RetryOnInterrupt(
        [&] { return ::read(static_cast<int>(m_handle), buffer.data(), buffer.size()); });
    if (count < 0) {
        throw SystemError("Read error in", m_path, errno);
    }
    return static_cast<std::size_t>(count);
}

std::uint64_t InputFile::Size() const {
    return static_cast<std::uint64_t>(StatHandle(m_handle, m_path).st_size);
}

}  // namespace mervick
