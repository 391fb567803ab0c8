#include "platform/app/starting_console.h"

#include <iostream>
#include <streambuf>
#include <string>

#include <windows.h>

#include "platform/system/windows_text.h"

namespace
{
// A handle the parent handed over (a file, a pipe, the null device, a console it shares) is kept.
bool Usable(HANDLE handle)
{
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    SetLastError(NO_ERROR);
    return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

// Writes to the console as UTF-16, so that non-ASCII text shows as it is whatever the console's code page.
// A line goes out when it is complete or the stream is flushed (std::cerr flushes after every output).
class ConsoleBuffer final : public std::streambuf
{
public:
    explicit ConsoleBuffer(HANDLE console) : mConsole(console) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        mPending += traits_type::to_char_type(c);
        if (c == '\n')
            Send();
        return c;
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        mPending.append(text, static_cast<std::size_t>(count));
        if (mPending.find('\n') != std::string::npos)
            Send();
        return count;
    }

    int sync() override
    {
        Send();
        return 0;
    }

private:
    void Send()
    {
        const std::wstring wide = WideFromUtf8(mPending);
        mPending.clear();
        DWORD written = 0;
        if (!wide.empty())
            WriteConsoleW(mConsole, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    }

    HANDLE mConsole;
    std::string mPending;
};
} // namespace

void UseStartingConsole()
{
    const bool outUsable = Usable(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool errUsable = Usable(GetStdHandle(STD_ERROR_HANDLE));
    if (outUsable && errUsable)
        return;
    // Started from Explorer or the Start menu there is no console to attach to, and nothing is shown.
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return;
    // The C runtime's own streams of a windowed program stay unconnected: the C++ streams write to the
    // console themselves. The buffers live as long as the process, past the streams' last flush at exit.
    if (!outUsable)
        std::cout.rdbuf(new ConsoleBuffer(console));
    if (!errUsable)
        std::cerr.rdbuf(new ConsoleBuffer(console));
}
