/*
 * Reads files through a native handle that one InputFile owns at a time, either whole into a
 * string or as a std::istream refilled in blocks of up to kBytes. Both ways take a zero count from
 * Read as the end.
 */
#include <utility>

#include <mervick/files/file_io.h>

#include "platform/file_primitives.h"

namespace mervick {

InputFile::InputFile(const std::filesystem::path& path) : InputFile(path, path) {}

InputFile::~InputFile() {
    platform::CloseNativeHandle(m_handle);
}

InputFile::InputFile(InputFile&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_handle(std::exchange(other.m_handle, -1)),
      m_identity(other.m_identity) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        // The inner exchange leaves -1 in the source; the outer one stores the taken handle and
        // yields the old one to close.
        platform::CloseNativeHandle(std::exchange(m_handle, std::exchange(other.m_handle, -1)));
        m_path = std::move(other.m_path);
        m_identity = other.m_identity;
    }
    return *this;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    InputFile file(path);
    std::string bytes;
    char buffer[16 * 1024];
    for (;;) {
        const std::size_t count = file.Read(buffer);
        if (count == 0) {
            return bytes;
        }
        bytes.append(buffer, count);
    }
}

InputStream::InputStream(const std::filesystem::path& path) : InputStream(path, path) {}

InputStream::InputStream(const std::filesystem::path& path, const std::filesystem::path& named)
    : std::istream(nullptr), m_buffer(path, named) {
    // The istream base is built before m_buffer, so it starts with none and badbit set; attaching
    // the buffer here clears that state.
    rdbuf(&m_buffer);
}

InputStream::~InputStream() = default;

InputStream::Buffer::Buffer(const std::filesystem::path& path, const std::filesystem::path& named)
    : m_file(path, named), m_bytes(std::make_unique_for_overwrite<char[]>(kBytes)) {}

InputStream::Buffer::int_type InputStream::Buffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    const std::size_t count = m_file.Read(std::span<char>(m_bytes.get(), kBytes));
    if (count == 0) {
        return traits_type::eof();
    }
    // After a short read of 100 bytes, egptr stands at 100, so stale bytes beyond it are not
    // served.
    setg(m_bytes.get(), m_bytes.get(), m_bytes.get() + count);
    return traits_type::to_int_type(*gptr());
}

}  // namespace mervick
