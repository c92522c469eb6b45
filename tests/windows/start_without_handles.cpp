// Starts a program as a command prompt starts a window program on Windows:
// this console program's console is the child's parent console, but the
// child is handed no standard handles. Wine, unlike Windows, would otherwise
// pass its own on. Exits with the child's exit code, 125 if it cannot start.
//
// Usage: start_without_handles PROGRAM [ARGUMENT]...

#include <string>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 125;
    }
    // The child's command line is ours from its first argument on.
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        line += (i > 1 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // all three left null
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &process) == 0) {
        return 125;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 125;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
