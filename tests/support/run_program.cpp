/*
 * Starts a program, waits for it to end and returns its exit code and output. Both public
 * overloads go through RunCaught, which makes a private folder, lets the platform's Run send the
 * two output streams to files there, and reads them back after the program has ended. Files rather
 * than pipes mean a program that writes much to both streams cannot block on a full pipe. A
 * failure to start travels as an exception, apart from the program's own exit code.
 */
#include "run_program.h"

#include <filesystem>
#include <stdexcept>

#include "scratch_dir.h"

#ifdef _WIN32
#include <windows.h>

#include <mervick/files/native_path.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "as_nobody.h"
#endif

namespace mervick::testing {
namespace {

namespace fs = std::filesystem;

/// A private folder for the two output files.
fs::path OutputFolder() {
    // Shared by the calls of this process; together with the process id it gives each attempt a
    // new name.
    static unsigned counter = 0;
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const fs::path folder = fs::temp_directory_path() / ("mervick-run-" +
                                                             std::to_string(
#ifdef _WIN32
                                                                 ::GetCurrentProcessId()
#else
                                                                 ::getpid()
#endif
                                                                     ) +
                                                             "-" + std::to_string(counter++));
        // False means the folder already exists, perhaps left by an earlier process with the same
        // id, so the next number is tried.
        if (fs::create_directory(folder)) {
            return folder;
        }
    }
    throw std::runtime_error("cannot make a folder for a program's output");
}

#ifdef _WIN32

/// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& argument) {
    // An empty argument needs its quotes, or it would vanish from the command line. Backslashes
    // alone need none, since they are special only before a quote.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    // Counts backslashes held back until the next character shows their meaning. For `a\"b`, one
    // is pending at the quote, so 1 * 2 + 1 = 3 are written before it; before the `b` of `a\b c`
    // the one is written as it is.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');  // before the closing quote
    quoted += L'"';
    return quoted;
}

HANDLE Inheritable(const fs::path& path, DWORD access, DWORD disposition) {
    // TRUE marks the handle as inheritable, which the child needs to use it as a standard stream.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Run(const std::string& program, const std::vector<std::string>& arguments,
        const ProgramOptions& options, const ProgramStart* start, const fs::path& out,
        const fs::path& err, long& /*peakKiB*/) {
    if (options.asNobody) {
        throw std::logic_error("Windows has no user nobody to run " + program + " as");
    }
    if (start != nullptr) {
        throw std::logic_error("no environment or starting folder of its own for " + program);
    }
    std::wstring commandLine = Quoted(WideFromBytes(program));
    for (const std::string& argument : arguments) {
        commandLine += L' ';
        commandLine += options.verbatim ? WideFromBytes(argument) : Quoted(WideFromBytes(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = Inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = Inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    // The command line is passed as a writable buffer, as CreateProcessW requires. This process
    // closes its copies of the three handles whether or not the start succeeded.
    const BOOL started =
        ::CreateProcessW(WideFromBytes(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                         0, nullptr, nullptr, &startup, &process);
    ::CloseHandle(startup.hStdInput);
    ::CloseHandle(startup.hStdOutput);
    ::CloseHandle(startup.hStdError);
    if (!started) {
        throw std::runtime_error("cannot start " + program);
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    // Codes above 0x7FFFFFFF come out negative: 0xC0000005 becomes -1073741819.
    return static_cast<int>(code);
}

#else

int Run(const std::string& program, const std::vector<std::string>& arguments,
        const ProgramOptions& options, const ProgramStart* start, const fs::path& out,
        const fs::path& err, long& peakKiB) {
    // exec takes pointers to mutable characters. `argv` points into these strings, so the list
    // must be complete before the pointers are taken and must not change afterwards.
    std::vector<std::string> owned = {program};
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : owned) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    if (start != nullptr) {
        environment = start->environment;
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    // A fork rather than posix_spawn, so the child can become nobody before
    // it runs the program. What fails before the program runs comes back
    // through a pipe that the exec closes.
    int report[2];
    // A successful exec closes the child's write end, so the parent reads an empty report; any
    // text in it means the program never ran.
    if (::pipe2(report, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot start " + program + ": no pipe");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        throw std::runtime_error("cannot start " + program + ": fork failed");
    }
    if (pid == 0) {
        ::close(report[0]);
        // Leaves with _exit so the child does not run the parent's exit handlers or flush its
        // copied buffers.
        const auto fail = [&](const std::string& what) {
            if (::write(report[1], what.data(), what.size()) < 0) {
                ::_exit(126);
            }
            ::_exit(127);
        };
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        // Opened before the change of user, so `nobody` needs no right to write in the output
        // folder. The dup2 copies on 0, 1 and 2 survive the exec, while these descriptors close.
        const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (in < 0 || outFile < 0 || errFile < 0 || ::dup2(in, 0) < 0 || ::dup2(outFile, 1) < 0 ||
            ::dup2(errFile, 2) < 0) {
            fail("cannot start " + program + ": its standard streams: " + std::strerror(errno));
        }
        if (options.asNobody) {
            const std::string dropped = DropToNobody();
            if (!dropped.empty()) {
                fail("cannot start " + program + ": " + dropped);
            }
        }
        // Comes after the change of user, so the folder is entered with that user's rights. A
        // relative program path is then resolved from this folder.
        if (start != nullptr && !start->workingDirectory.empty() &&
            ::chdir(start->workingDirectory.c_str()) != 0) {
            fail("cannot start " + program + " in " + start->workingDirectory.string() + ": " +
                 std::strerror(errno));
        }
        // With `start`, its list replaces the environment entirely, even when empty. Neither call
        // searches PATH.
        if (start != nullptr) {
            ::execve(program.c_str(), argv.data(), envp.data());
        } else {
            ::execv(program.c_str(), argv.data());
        }
        fail("cannot start " + program + ": " + std::strerror(errno));
    }
    ::close(report[1]);
    // Blocks until the exec or the child's exit. The parent's own write end had to be closed
    // first, or the end of the pipe would never come.
    const std::string failure = ReadUntilClosed(report[0]);
    int status = 0;
    rusage usage{};
    // Reaps the child before a failure is thrown, so no zombie stays behind; a wait interrupted by
    // a signal is repeated.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!failure.empty()) {
        throw std::runtime_error(failure);
    }
    peakKiB = usage.ru_maxrss;  // KiB on Linux
    // A program killed by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

/// The run with its output caught; `start` may be null.
ProgramRun RunCaught(const std::string& program, const std::vector<std::string>& arguments,
                     const ProgramOptions& options, const ProgramStart* start) {
    const fs::path folder = OutputFolder();
    ProgramRun run;
    try {
        run.code =
            Run(program, arguments, options, start, folder / "out", folder / "err", run.peakKiB);
        run.out = ReadFileBytes(folder / "out");
        run.err = ReadFileBytes(folder / "err");
    } catch (...) {
        // Cleanup takes an error code so that it cannot replace the exception being passed on.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        throw;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return run;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options) {
    return RunCaught(program, arguments, options, nullptr);
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options, const ProgramStart& start) {
    return RunCaught(program, arguments, options, &start);
}

}  // namespace mervick::testing
