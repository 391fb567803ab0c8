/*
 * One ok flag runs through write, flush, close and rename: the first failure sets the error text,
 * and the later steps are skipped except for close. The temporary file lies beside the target
 * because rename replaces a file atomically only within one file system. Folder creation is
 * independent of this and reports only success or failure.
 */
#include "platform/folders/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{
std::string TemporaryNameBeside(const std::string& path)
{
    // One generator per thread needs no lock; process id and random number together keep
    // concurrent writers on different names.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".tmp-%d-%016llx", static_cast<int>(getpid()),
                  static_cast<unsigned long long>(random()));
    return path + suffix;
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size())
    {
        // A write may take only part: after 4096 of 10000 bytes the next call asks for the
        // remaining 5904.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

bool ReplaceFileContents(const std::string& path, const std::string& bytes, std::string& error)
{
    error.clear();
    if (path.empty())
    {
        error = "no path";
        return false;
    }

    const std::string temporary = TemporaryNameBeside(path);
    // O_EXCL makes an existing name an error instead of writing into another writer's file.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        error = "could not create the temporary file";
        return false;
    }

    bool ok = WriteAll(fd, bytes);
    if (!ok)
        error = "could not write the temporary file";
    // Flushed before the rename, or a crash could leave the new name on incomplete data.
    if (ok && ::fsync(fd) != 0)
    {
        ok = false;
        error = "could not flush the temporary file";
    }
    // Runs after a failure too, to release the descriptor, but keeps the earlier error text.
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        error = "could not close the temporary file";
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ok = false;
        error = "could not replace the file";
    }
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

bool CreateFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder), ec);
    if (ec)
        return false;
    return std::filesystem::is_directory(std::filesystem::path(folder), ec);
}
