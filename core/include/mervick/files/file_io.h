#pragma once
// Reading outside input (deck lists, the card data file, the settings file,
// card tables): every open is one that cannot block, cannot make the file
// the program's controlling terminal and is not inherited by child
// programs, and the kind of file is judged on the open handle, never by
// asking the path first (a path can change between asking and opening).

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <span>
#include <streambuf>
#include <string>

namespace mervick {

/// What makes an open file the same file later: device, file number, size
/// and the times of its last changes. Two equal identities mean nothing was
/// replaced, resized or touched in between.
struct FileIdentity final {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;  ///< the last write, in nanoseconds since 1970
    /// The last change of contents or attributes, in nanoseconds since
    /// 1970 (POSIX: the status change time, which no program can set back;
    /// Windows: the last write).
    std::int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

/// The identity of whatever `path` names now (links followed), or false
/// when it cannot be asked. Only for "has it changed since?" checks;
/// never a reason to trust the file before opening it.
bool PathIdentity(const std::filesystem::path& path, FileIdentity& identity) noexcept;

/// A regular file open for reading that closes itself.
class InputFile final {
public:
    /// Opens `path` for reading. Opening never waits (a FIFO without a
    /// writer, a device); a terminal does not become the controlling one.
    /// The open handle must then be a regular file. Throws IoError
    /// "Cannot open '<path>': <system text>", "...: Is a directory" or
    /// "...: not a regular file" (on Windows also "...: NUL is a device
    /// name Windows reserves", see device_names.h); the system's ENOENT
    /// text ("No such file or directory") tells a missing file from one
    /// that cannot be read.
    explicit InputFile(const std::filesystem::path& path);
    /// Opens `path` as above and names the file `named` in every message
    /// and in Path(): a relative name is opened as given, against the
    /// current folder however deep that lies, and shown in full.
    InputFile(const std::filesystem::path& path, const std::filesystem::path& named);
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    /// Reads up to buffer.size() bytes from the current position; returns
    /// the number read, 0 at the end. Throws IoError "Read error in
    /// '<path>': <system text>".
    std::size_t Read(std::span<char> buffer);

    /// The size of the open file now, asked of the handle.
    std::uint64_t Size() const;
    /// The identity of the open file as the open found it, asked of the
    /// handle when it was judged (so it costs no second system call).
    const FileIdentity& Identity() const noexcept { return m_identity; }

    const std::filesystem::path& Path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
    std::intptr_t m_handle = -1;
    FileIdentity m_identity;
};

/// The whole of a small file, opened as InputFile does. Throws IoError.
std::string ReadWholeFile(const std::filesystem::path& path);

/// An std::istream over an InputFile, for readers written against streams
/// (the deck list reader, the card table reader). A read error surfaces as
/// IoError from the stream buffer, naming the file.
class InputStream final : public std::istream {
public:
    explicit InputStream(const std::filesystem::path& path);
    /// Opens `path`, naming it `named` (see InputFile).
    InputStream(const std::filesystem::path& path, const std::filesystem::path& named);
    ~InputStream() override;
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    const InputFile& File() const noexcept { return m_buffer.File(); }

private:
    class Buffer final : public std::streambuf {
    public:
        Buffer(const std::filesystem::path& path, const std::filesystem::path& named);
        const InputFile& File() const noexcept { return m_file; }

    protected:
        int_type underflow() override;

    private:
        // A deck list of a hundred thousand lines is a few MiB: large reads
        // keep the system calls few.
        static constexpr std::size_t kBytes = 64 * 1024;
        InputFile m_file;
        std::unique_ptr<char[]> m_bytes;
    };
    Buffer m_buffer;
};

}  // namespace mervick
