// Arguments and console output of the command-line programs on Windows.

#include <windows.h>
// <shellapi.h> builds on <windows.h>.
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <shellapi.h>
#include <streambuf>

#include <mervick/files/command_line.h>
#include <mervick/files/native_path.h>
#include <mervick/text/utf8.h>

namespace mervick {
namespace {

/// A stream buffer writing UTF-8 bytes to a console as UTF-16. A character
/// split across two flushes waits for its remaining bytes.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : m_console(console) { setp(m_bytes, m_bytes + kSize); }
    ~ConsoleBuffer() override { sync(); }

protected:
    int_type overflow(int_type c) override {
        if (Flush(false) != 0) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

    int sync() override { return Flush(true); }

private:
    static constexpr int kSize = 4096;

    /// Bytes at the end that may begin a character still to be completed.
    static std::size_t IncompleteTail(const char* begin, std::size_t size) {
        for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
            const auto byte = static_cast<unsigned char>(begin[size - back]);
            if ((byte & 0xC0) == 0x80) {
                continue;  // a continuation byte: look further back
            }
            const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return needed > back ? back : 0;
        }
        return 0;
    }

    int Flush(bool all) {
        std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        const std::size_t tail = all ? 0 : IncompleteTail(pbase(), size);
        const std::wstring wide = WideFromBytes(std::string_view(pbase(), size - tail));
        DWORD written = 0;
        for (std::size_t done = 0; done < wide.size(); done += written) {
            if (::WriteConsoleW(m_console, wide.data() + done,
                                static_cast<DWORD>(wide.size() - done), &written, nullptr) == 0 ||
                written == 0) {
                return -1;
            }
        }
        std::memmove(m_bytes, pbase() + (size - tail), tail);
        setp(m_bytes, m_bytes + kSize);
        pbump(static_cast<int>(tail));
        return 0;
    }

    HANDLE m_console;
    char m_bytes[kSize];
};

void UseStream(std::ostream& stream, FILE* file, DWORD standardHandle) {
    const HANDLE handle = ::GetStdHandle(standardHandle);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        std::fflush(file);
        // Lives as long as the program: the stream writes through it up to
        // the end, static destructors included.
        static ConsoleBuffer* buffers[2] = {};
        ConsoleBuffer*& buffer = buffers[standardHandle == STD_OUTPUT_HANDLE ? 0 : 1];
        buffer = new ConsoleBuffer(handle);
        stream.rdbuf(buffer);
    } else {
        ::_setmode(::_fileno(file), _O_BINARY);
    }
}

}  // namespace

std::vector<std::string> CommandLineArguments(int /*argc*/, char** /*argv*/) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 0; i < count; ++i) {
        arguments.push_back(BytesFromWide(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

std::string CardTextArgument(std::string_view argument) {
    return Latin1FromUtf8(argument);
}

void UseStandardStreamsAsBytes() {
    UseStream(std::cout, stdout, STD_OUTPUT_HANDLE);
    UseStream(std::cerr, stderr, STD_ERROR_HANDLE);
}

}  // namespace mervick
