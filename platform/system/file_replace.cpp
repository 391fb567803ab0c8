#include "platform/system/file_replace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<const FileReplaceFaults*> gFaults{nullptr};
std::atomic<unsigned> gTemporaryCounter{0};

// The file a write to `path` lands in: the end of a chain of symbolic links, or `path` itself.
std::string ResolveTarget(const std::string& path)
{
    struct stat linkInfo{};
    if (::lstat(path.c_str(), &linkInfo) != 0 || !S_ISLNK(linkInfo.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    // A dangling link: write where it points, relative to the link's folder.
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return path;
    std::string pointed(target, static_cast<std::size_t>(length));
    if (pointed.front() == '/')
        return pointed;
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? pointed : path.substr(0, slash + 1) + pointed;
}

bool WriteAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, p, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// The hidden name of a temporary sibling of `fileName`: ".<fileName>.<pid>-<n>.tmp".
std::string TemporaryName(const std::string& fileName, long pid, unsigned n)
{
    return "." + fileName + "." + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

// The process id in `name` when it is a temporary sibling of `fileName` by our own pattern, else 0.
long TemporaryOwner(const std::string& name, const std::string& fileName)
{
    const std::string prefix = "." + fileName + ".";
    const std::string suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() || dash > 10)
        return 0;
    for (std::size_t i = 0; i < middle.size(); ++i)
        if (i != dash && (middle[i] < '0' || middle[i] > '9'))
            return 0;
    const long pid = std::strtol(middle.substr(0, dash).c_str(), nullptr, 10);
    return pid > 0 ? pid : 0;
}

// Removes what saves of `fileName` by processes that no longer run left behind. A live process (this one
// included) may still be writing its temporary file, so only the dead ones' go; anything not matching the
// pattern exactly is never touched.
void RemoveStaleTemporaries(const std::string& folder, const std::string& fileName)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        const long pid = TemporaryOwner(name, fileName);
        if (pid == 0 || pid == static_cast<long>(::getpid()))
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = folder + name;
        struct stat info{};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// No write bit at all is a protection even for a process that may write anything.
bool IsWriteProtected(const std::string& target, const struct stat& info)
{
    return (info.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0;
}

// Gives the unnamed file `fd` the name `name`; false when the system cannot.
bool NameUnnamedFile(int fd, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

} // namespace

void SetFileReplaceFaultsForTesting(const FileReplaceFaults* faults)
{
    gFaults.store(faults);
}

namespace {

struct ReplaceJob
{
    const FileReplaceFaults* faults;
    std::string target;
    std::string folder;
    std::string fileName;
    bool targetExists;
    struct stat targetInfo;
};

// One attempt through an unnamed (or, with `unnamed` false, a named) temporary file. Nothing when an
// unnamed file cannot be had or named here, so that the caller tries again with a named one.
std::optional<FileReplaceResult> ReplaceThrough(const ReplaceJob& job, const std::string& bytes, bool unnamed)
{
    const FileReplaceFaults* faults = job.faults;
    std::string temporary;
    bool named = false;
    int fd = -1;
    if (unnamed)
    {
        fd = ::open(job.folder.empty() ? "." : job.folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        if (fd < 0)
            return std::nullopt;
    }
    else
    {
        // A hidden name that no preset scan takes for a design.
        for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
        {
            temporary = job.folder + TemporaryName(job.fileName, static_cast<long>(::getpid()),
                                                   gTemporaryCounter.fetch_add(1));
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                return FileReplaceResult::CreateFailed;
        }
        if (fd < 0)
            return FileReplaceResult::CreateFailed;
        named = true;
    }

    auto abandon = [&](bool closeFirst) {
        if (closeFirst)
            ::close(fd);
        if (named)
            ::unlink(temporary.c_str());
        return FileReplaceResult::WriteFailed;
    };

    if (job.targetExists)
    {
        // The replacement is a new file: give it the old one's owner (possible only for root, a no-op for the
        // owner) and permission bits. Neither failing is a reason to refuse the save.
        if (::fchown(fd, job.targetInfo.st_uid, job.targetInfo.st_gid) != 0)
        {
        }
        (void)::fchmod(fd, job.targetInfo.st_mode & 07777);
    }
    if ((faults != nullptr && faults->failWrite) || !WriteAll(fd, bytes) || ::fsync(fd) != 0)
        return abandon(true);
    if (faults != nullptr && faults->afterWrite != nullptr)
        faults->afterWrite();

    if (!named)
    {
        // The name lives only from here to the rename below.
        bool linked = false;
        for (int attempt = 0; attempt < 16 && !linked; ++attempt)
        {
            temporary = job.folder + TemporaryName(job.fileName, static_cast<long>(::getpid()),
                                                   gTemporaryCounter.fetch_add(1));
            linked = NameUnnamedFile(fd, temporary);
            if (!linked && errno != EEXIST)
                break;
        }
        if (!linked)
        {
            ::close(fd);
            return std::nullopt;
        }
        named = true;
    }
    const bool closed = ::close(fd) == 0;
    if (!closed || (faults != nullptr && faults->failClose))
        return abandon(false);
    if ((faults != nullptr && faults->failRename) || ::rename(temporary.c_str(), job.target.c_str()) != 0)
        return abandon(false);
    return FileReplaceResult::Replaced;
}

} // namespace

FileReplaceResult AtomicReplaceFile(const std::string& path, const std::string& bytes)
{
    ReplaceJob job{};
    job.faults = gFaults.load();
    if (path.empty())
        return FileReplaceResult::CreateFailed;
    job.target = ResolveTarget(path);

    job.targetExists = ::stat(job.target.c_str(), &job.targetInfo) == 0;
    if (job.targetExists && (!S_ISREG(job.targetInfo.st_mode) || IsWriteProtected(job.target, job.targetInfo)))
        return FileReplaceResult::CreateFailed;

    const std::size_t slash = job.target.find_last_of('/');
    job.folder = slash == std::string::npos ? std::string() : job.target.substr(0, slash + 1);
    job.fileName = slash == std::string::npos ? job.target : job.target.substr(slash + 1);

    RemoveStaleTemporaries(job.folder, job.fileName);
    if (job.faults != nullptr && job.faults->failCreate)
        return FileReplaceResult::CreateFailed;

    if (job.faults == nullptr || !job.faults->namedTemporary)
        if (const std::optional<FileReplaceResult> result = ReplaceThrough(job, bytes, true))
            return *result;
    return *ReplaceThrough(job, bytes, false);
}
