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
// (where the process may set it) and permission bits; a new one gets 0666 less the umask. A target that
// is write-protected (the process may not write it, or no write bit is set at all) is left alone
// (CreateFailed), though the rename would only need the folder's permission.
//
// The temporary file gets its name only once it is complete, just before the rename, so a process killed
// mid-save leaves nothing behind; where the file system cannot do that, it is a hidden
// ".<name>.<pid>-<n>.tmp", and a later replacement of the same target removes those of processes that are
// gone. On failure the temporary file is removed.
FileReplaceResult AtomicReplaceFile(const std::string& path, const std::string& bytes);

// Test seam: makes the next replacements fail at one step, since tests run as root and cannot rely on
// permissions. Null restores normal operation.
struct FileReplaceFaults
{
    bool failCreate = false;
    bool failWrite = false;
    bool failClose = false;
    bool failRename = false;
    // Always give the temporary file its name when it is created, as on a file system without unnamed files.
    bool namedTemporary = false;
    // Called once the bytes are written and synced, before the temporary file is named or renamed.
    void (*afterWrite)() = nullptr;
};
void SetFileReplaceFaultsForTesting(const FileReplaceFaults* faults);
