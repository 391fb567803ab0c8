#include "platform/system/file_replace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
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

} // namespace

void SetFileReplaceFaultsForTesting(const FileReplaceFaults* faults)
{
    gFaults.store(faults);
}

FileReplaceResult AtomicReplaceFile(const std::string& path, const std::string& bytes)
{
    const FileReplaceFaults* faults = gFaults.load();
    if (path.empty())
        return FileReplaceResult::CreateFailed;
    const std::string target = ResolveTarget(path);

    struct stat targetInfo{};
    const bool targetExists = ::stat(target.c_str(), &targetInfo) == 0;
    if (targetExists && !S_ISREG(targetInfo.st_mode))
        return FileReplaceResult::CreateFailed;

    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string fileName = slash == std::string::npos ? target : target.substr(slash + 1);

    // A hidden name that no preset scan takes for a design.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt)
    {
        temporary = folder + "." + fileName + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(gTemporaryCounter.fetch_add(1)) + ".tmp";
        if (faults != nullptr && faults->failCreate)
            return FileReplaceResult::CreateFailed;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return FileReplaceResult::CreateFailed;
    }
    if (fd < 0)
        return FileReplaceResult::CreateFailed;

    auto abandon = [&](bool closeFirst) {
        if (closeFirst)
            ::close(fd);
        ::unlink(temporary.c_str());
        return FileReplaceResult::WriteFailed;
    };

    if (targetExists)
    {
        // The replacement is a new file: give it the old one's owner (possible only for root, a no-op for the
        // owner) and permission bits. Neither failing is a reason to refuse the save.
        if (::fchown(fd, targetInfo.st_uid, targetInfo.st_gid) != 0)
        {
        }
        (void)::fchmod(fd, targetInfo.st_mode & 07777);
    }
    if ((faults != nullptr && faults->failWrite) || !WriteAll(fd, bytes) || ::fsync(fd) != 0)
        return abandon(true);
    const bool closed = ::close(fd) == 0;
    if (!closed || (faults != nullptr && faults->failClose))
        return abandon(false);
    if ((faults != nullptr && faults->failRename) || ::rename(temporary.c_str(), target.c_str()) != 0)
        return abandon(false);
    return FileReplaceResult::Replaced;
}
