/*
 * Opens the file, learns from the handle what it is and how large, then reads it in pieces. The
 * result variable steers this: reading goes on only while it is still Read, and after the loop the
 * handle is closed and partial content cleared in one place.
 */
#include "platform/system/regular_file.h"

#include <windows.h>

#include "platform/system/windows_text.h"

RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes)
{
    bytes.clear();
    const std::wstring wide = WideFromUtf8(path);
    // Checked on the open handle: a pipe, a console or a device opened in the file's place is never read.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        // Fetched at once, since the attribute query below may overwrite the thread's last error.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return RegularFileRead::Missing;
        // A folder cannot be opened without backup semantics: ask what is there.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return RegularFileRead::NotAFile;
        return RegularFileRead::Unreadable;
    }
    RegularFileRead result = RegularFileRead::Read;
    // The size arrives as two 32-bit halves: a high part of 1 and a low part of 5 make 4294967301
    // bytes.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK)
        result = RegularFileRead::NotAFile;
    else if (!GetFileInformationByHandle(file, &info))
        result = RegularFileRead::Unreadable;
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        result = RegularFileRead::NotAFile;
    else if (((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) > limit)
        result = RegularFileRead::TooLarge;
    char chunk[4096];
    // The open shares writing, so the file can grow after the size check and each piece is
    // measured again. With a limit of 4096, a file of exactly 4096 bytes is read whole, and one
    // byte more gives TooLarge.
    while (result == RegularFileRead::Read)
    {
        DWORD got = 0;
        // The end of the file shows as a successful read of zero bytes, which leaves the result at
        // Read.
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr))
            result = RegularFileRead::Unreadable;
        else if (got == 0)
            break;
        else if (bytes.size() + got > limit)
            result = RegularFileRead::TooLarge;
        else
            bytes.append(chunk, got);
    }
    CloseHandle(file);
    if (result != RegularFileRead::Read)
        bytes.clear();
    return result;
}
