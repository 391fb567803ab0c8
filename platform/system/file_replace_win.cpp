/*
 * Writes the bytes to a temporary sibling of the target, flushes and closes it, then renames it
 * over the target, which nothing touches before that last step. Failures up to the creation of the
 * sibling give CreateFailed with nothing to remove; later ones delete it and give WriteFailed. The
 * test faults are fetched once per call and checked beside the real step they stand for.
 */
#include "platform/system/file_replace.h"

#include <atomic>

#include <windows.h>

#include "platform/system/windows_text.h"

namespace {

std::atomic<const FileReplaceFaults*> gFaults{nullptr};
std::atomic<unsigned> gTemporaryCounter{0};

bool WriteAll(HANDLE file, const std::string& bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0)
    {
        // WriteFile takes a 32-bit count, so larger content goes out in pieces of at most 1 GiB:
        // 2.5 GiB takes 1, 1 and 0.5 when each is written in full.
        const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD written = 0;
        // A call that succeeds without writing a byte counts as a failure, or the loop would never
        // end.
        if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0)
            return false;
        p += written;
        left -= written;
    }
    return true;
}

} // namespace

void SetFileReplaceFaultsForTesting(const FileReplaceFaults* faults)
{
    // Only the pointer is kept, so the struct must outlive every replacement that may still read
    // it.
    gFaults.store(faults);
}

FileReplaceResult AtomicReplaceFile(const std::string& path, const std::string& bytes)
{
    const FileReplaceFaults* faults = gFaults.load();
    const std::wstring target = WideFromUtf8(path);
    if (target.empty())
        return FileReplaceResult::CreateFailed;

    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FileReplaceResult::CreateFailed;

    // The folder keeps its separator, so "a\b.txt" splits into "a\" and "b.txt", and a bare
    // "b.txt" gets an empty folder and needs no special case when the name is joined.
    const std::size_t separator = target.find_last_of(L"\\/");
    const std::wstring folder = separator == std::wstring::npos ? std::wstring() : target.substr(0, separator + 1);
    const std::wstring fileName = separator == std::wstring::npos ? target : target.substr(separator + 1);

    // A hidden name that no preset scan takes for a design.
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt)
    {
        temporary = folder + L"." + fileName + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(gTemporaryCounter.fetch_add(1)) + L".tmp";
        if (faults != nullptr && faults->failCreate)
            return FileReplaceResult::CreateFailed;
        // CREATE_NEW refuses a name that is taken; only that failure leads to another attempt,
        // with the next counter value.
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return FileReplaceResult::CreateFailed;
    }
    if (file == INVALID_HANDLE_VALUE)
        return FileReplaceResult::CreateFailed;

    // The handle must be closed exactly once, and before the deletion, which an open handle
    // without delete sharing would block.
    auto abandon = [&](bool closeFirst) {
        if (closeFirst)
            CloseHandle(file);
        DeleteFileW(temporary.c_str());
        return FileReplaceResult::WriteFailed;
    };

    // Flushed before the rename, so that the target's name does not come to stand for data still
    // in the cache.
    if ((faults != nullptr && faults->failWrite) || !WriteAll(file, bytes) || !FlushFileBuffers(file))
        return abandon(true);
    const bool closed = CloseHandle(file) != 0;
    if (!closed || (faults != nullptr && faults->failClose))
        return abandon(false);
    // Replace-existing makes the rename take the place of the old file in one step; write-through returns
    // only once the move is on the disk.
    if ((faults != nullptr && faults->failRename) ||
        !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return abandon(false);
    return FileReplaceResult::Replaced;
}
