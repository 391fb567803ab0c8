// Starts a program the way a console window does and prints what that console then shows:
//   console_parent.exe attached|detached PROGRAM [ARGUMENT...]
// The program runs in a fresh console of this process's own. "attached" lets it share the console as a
// console program would (wine also hands its console to a windowed child); "detached" gives it none, as
// Windows does for a windowed program started from a console, so that only attaching to this console by
// itself makes its output appear. Prints "exit=<status>" and the console's lines (UTF-8, trailing blanks
// trimmed) on the standard output this process was given.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace
{
std::string Utf8(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// One argument of a command line, quoted by the rules CommandLineToArgvW reads back.
std::wstring Quoted(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : arg)
    {
        if (c == L'\\')
            ++slashes;
        else
        {
            if (c == L'"')
                out.append(slashes + 1, L'\\');
            slashes = 0;
        }
        out += c;
    }
    out.append(slashes, L'\\');
    return out + L"\"";
}

void Write(HANDLE out, const std::string& text)
{
    DWORD written = 0;
    WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
    if (argv == nullptr || argc < 3)
    {
        Write(GetStdHandle(STD_ERROR_HANDLE), "usage: console_parent attached|detached PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const bool detached = std::wstring(argv[1]) == L"detached";
    std::wstring command = Quoted(argv[2]);
    for (int i = 3; i < argc; ++i)
        command += L" " + Quoted(argv[i]);

    FreeConsole();
    if (!AllocConsole())
    {
        Write(GetStdHandle(STD_ERROR_HANDLE), "console_parent: no console could be made\n");
        return 3;
    }
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    // Wide enough that no line of the program wraps.
    SetConsoleScreenBufferSize(console, COORD{400, 300});

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, detached ? DETACHED_PROCESS : 0, nullptr,
                        nullptr, &startup, &process))
    {
        Write(GetStdHandle(STD_ERROR_HANDLE), "console_parent: the program did not start\n");
        return 3;
    }
    WaitForSingleObject(process.hProcess, 120000);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::string text = "exit=" + std::to_string(status) + "\n";
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(console, &info))
    {
        for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row)
        {
            std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterW(console, line.data(), static_cast<DWORD>(line.size()), COORD{0, row}, &read);
            line.resize(read);
            while (!line.empty() && (line.back() == L' ' || line.back() == L'\0'))
                line.pop_back();
            text += Utf8(line) + "\n";
        }
    }
    Write(report, text);
    LocalFree(argv);
    return 0;
}
