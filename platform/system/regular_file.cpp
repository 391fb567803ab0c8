/*
 * Opens first, then judges type and size on the descriptor, and reads only while the result is
 * still Read, so success and failure alike reach the one close and the clearing of partial
 * content.
 */
#include "platform/system/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes)
{
    bytes.clear();
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? RegularFileRead::Missing : RegularFileRead::Unreadable;
    struct stat info{};
    RegularFileRead result = RegularFileRead::Read;
    if (::fstat(fd, &info) != 0)
        result = RegularFileRead::Unreadable;
    else if (!S_ISREG(info.st_mode))
        result = RegularFileRead::NotAFile;
    else if (static_cast<unsigned long long>(info.st_size) > limit)
        result = RegularFileRead::TooLarge;
    char chunk[4096];
    // The limit is checked again for each piece, before it is appended: with a limit of 5000, a
    // second full piece would make 8192 and ends in TooLarge.
    while (result == RegularFileRead::Read)
    {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            result = RegularFileRead::Unreadable;
        else if (got == 0)
            break;
        else if (bytes.size() + static_cast<std::size_t>(got) > limit)
            result = RegularFileRead::TooLarge;
        else
            bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (result != RegularFileRead::Read)
        bytes.clear();
    return result;
}
