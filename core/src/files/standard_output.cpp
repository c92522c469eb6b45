// std::cout in large writes: the buffer the command-line programs print
// through.

#include <algorithm>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <mervick/files/command_line.h>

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
        if (!HandOn()) {
            return traits_type::eof();
        }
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
            if (pptr() == epptr() && !HandOn()) {
                return done;
            }
            const std::streamsize piece = std::min(count - done, epptr() - pptr());
            traits_type::copy(pptr(), bytes + done, static_cast<std::size_t>(piece));
            pbump(static_cast<int>(piece));
            done += piece;
        }
        return count;
    }

    int sync() override {
        return HandOn() && (m_console == nullptr || m_console->pubsync() == 0) ? 0 : -1;
    }

private:
    bool HandOn() {
        const std::string_view gathered(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
        return gathered.empty() || Write(gathered);
    }

    bool Write(std::string_view bytes) {
        if (m_console != nullptr) {
            const auto size = static_cast<std::streamsize>(bytes.size());
            return m_console->sputn(bytes.data(), size) == size;
        }
        // No deadline: like any program writing into a pipe, this waits for
        // its reader.
        return platform::WriteAll(m_file, bytes, std::nullopt) == 0;
    }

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
}

StandardOutputBuffer::~StandardOutputBuffer() {
    if (m_buffer) {
        std::cout.flush();
        std::cout.rdbuf(m_previous);
    }
}

}  // namespace mervick
