#pragma once

#include <string>

enum class FileReplaceResult
{
    Replaced,
    CreateFailed, // the file (or its temporary sibling) could not be created
    WriteFailed,  // writing, flushing, closing or the final rename failed; the target is untouched
};

// Gives `path` the content `bytes` so that it holds either its old content or the whole new one, never a
// part: the bytes go to a temporary file in the same folder, which then replaces the target. A symbolic link
// is followed, so the file it points to is replaced and the link stays. An existing target keeps its owner
// (where the process may set it) and permission bits; a new one gets 0666 less the umask. On failure the
// temporary file is removed.
FileReplaceResult AtomicReplaceFile(const std::string& path, const std::string& bytes);

// Test seam: makes the next replacements fail at one step, since tests run as root and cannot rely on
// permissions. Null restores normal operation.
struct FileReplaceFaults
{
    bool failCreate = false;
    bool failWrite = false;
    bool failClose = false;
    bool failRename = false;
};
void SetFileReplaceFaultsForTesting(const FileReplaceFaults* faults);
