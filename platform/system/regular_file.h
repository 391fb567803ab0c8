#pragma once

#include <cstddef>
#include <string>

enum class RegularFileRead
{
    Read,
    Missing,    // nothing at the path (or a dangling link)
    Unreadable, // there, but it could not be opened or read
    NotAFile,   // a FIFO, a device, a folder, a socket
    TooLarge,   // more than the limit, also when it grew while being read
};

// The whole content of the regular file at `path` when it holds at most `limit` bytes. The file is opened
// without blocking and checked on the open descriptor, so a FIFO or a device in its place, even one put
// there meanwhile, is never waited on nor read without end. `bytes` is left empty unless Read.
RegularFileRead ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes);
