// std::cout in large writes: the buffer the command-line programs print
// through.

#include <iostream>
#include <vector>

#include <mervick/files/command_line.h>

namespace mervick {
namespace {

/// Hands full buffers on to the stream buffer below it (the system's own
/// writer, or on a Windows console the one that writes UTF-16) without
/// flushing that: only a flush of the stream reaches through, so a console
/// writer still keeps a character split at the buffer's end for the next
/// piece.
class GatheringBuffer final : public std::streambuf {
public:
    explicit GatheringBuffer(std::streambuf* next)
        : m_next(next), m_bytes(kStandardOutputBufferBytes) {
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
        const std::streamsize room = epptr() - pptr();
        if (count <= room) {
            traits_type::copy(pptr(), bytes, static_cast<std::size_t>(count));
            pbump(static_cast<int>(count));
            return count;
        }
        // Larger than what is left: what is gathered goes first, then a
        // piece too large for the buffer goes on as it is.
        if (!HandOn()) {
            return 0;
        }
        if (count >= epptr() - pbase()) {
            return m_next->sputn(bytes, count);
        }
        return xsputn(bytes, count);
    }

    int sync() override { return HandOn() && m_next->pubsync() == 0 ? 0 : -1; }

private:
    bool HandOn() {
        const std::streamsize size = pptr() - pbase();
        const bool whole = size == 0 || m_next->sputn(pbase(), size) == size;
        setp(m_bytes.data(), m_bytes.data() + m_bytes.size());
        return whole;
    }

    std::streambuf* m_next;
    std::vector<char> m_bytes;
};

}  // namespace

StandardOutputBuffer::StandardOutputBuffer()
    : m_previous(std::cout.rdbuf()), m_buffer(std::make_unique<GatheringBuffer>(m_previous)) {
    std::cout.rdbuf(m_buffer.get());
}

StandardOutputBuffer::~StandardOutputBuffer() {
    std::cout.flush();
    std::cout.rdbuf(m_previous);
}

}  // namespace mervick
