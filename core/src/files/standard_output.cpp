// std::cout in large writes: the buffer the command-line programs print
// through.

#include <algorithm>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <mervick/files/command_line.h>
#include <mervick/files/system_error.h>

#include "platform/file_primitives.h"

namespace mervick {
namespace {

/// Gathers bytes and writes them in whole buffers: to a handle of our own
/// on standard output, or on a Windows console to the stream buffer that
/// writes it as UTF-16, without flushing that one when full, so it keeps a
/// character split at the buffer's end for the next piece. Only a flush of
/// the stream reaches through to it.
class GatheringBuffer final : public std::streambuf {
public:
    GatheringBuffer(platform::NativeFile file, std::streambuf* console)
        : m_file(std::move(file)), m_console(console), m_bytes(kStandardOutputBufferBytes) {
        setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
    }

protected:
    int_type overflow(int_type c) override {
        HandOn();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char_type* bytes, std::streamsize count) override {
        // Every write but the last is a whole buffer.
        std::streamsize done = 0;
        while (done < count) {
            if (pptr() == epptr()) {
                HandOn();
            }
            const std::streamsize piece = std::min(count - done, epptr() - pptr());
            traits_type::copy(pptr(), bytes + done, static_cast<std::size_t>(piece));
            pbump(static_cast<int>(piece));
            done += piece;
        }
        return count;
    }

    int sync() override {
        HandOn();
        if (m_console != nullptr && m_console->pubsync() != 0) {
            throw ConsoleFailure();
        }
        return 0;
    }

private:
    /// Throws OutputError when the write fails: the stream rethrows it
    /// (its exceptions include badbit), so the command stops there, before
    /// it computes or writes anything more.
    void HandOn() {
        const std::string_view gathered(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
        if (gathered.empty()) {
            return;
        }
        if (m_console != nullptr) {
            const auto size = static_cast<std::streamsize>(gathered.size());
            if (m_console->sputn(gathered.data(), size) != size) {
                throw ConsoleFailure();
            }
            return;
        }
        // No deadline: like any program writing into a pipe, this waits for
        // its reader.
        if (const int code = platform::WriteAll(m_file, gathered, std::nullopt); code != 0) {
            throw StandardOutputError(code);
        }
    }

    /// The console's writer keeps no code of its own; the system's last one
    /// is its write's.
    static OutputError ConsoleFailure() { return StandardOutputError(LastSystemError()); }

    platform::NativeFile m_file;
    std::streambuf* m_console;
    std::vector<char> m_bytes;
};

}  // namespace

StandardOutputBuffer::StandardOutputBuffer() : m_previous(std::cout.rdbuf()) {
    platform::NativeFile file;
    if (platform::StandardOutput(file) != 0) {
        return;  // no standard output to write: the stream fails as it did
    }
    std::cout.flush();
    const bool console = platform::IsConsole(file);
    m_buffer = std::make_unique<GatheringBuffer>(std::move(file), console ? m_previous : nullptr);
    std::cout.rdbuf(m_buffer.get());
    std::cout.exceptions(std::ios_base::badbit);
}

StandardOutputBuffer::~StandardOutputBuffer() {
    if (m_buffer) {
        // Too late to tell of a failure: whoever owns this flushed before.
        std::cout.exceptions(std::ios_base::goodbit);
        std::cout.flush();
        std::cout.rdbuf(m_previous);
    }
}

}  // namespace mervick
