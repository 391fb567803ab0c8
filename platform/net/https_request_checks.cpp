/*
 * Both checks are allow-lists read byte by byte: an empty text, a bad first character or one
 * character outside the permitted set refuses the whole string, and nothing is repaired or
 * escaped.
 */
#include "platform/net/https_request_checks.h"

bool IsPlainHost(const std::string& host)
{
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-')
        return false;
    for (const char c : host)
    {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool IsPlainPath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return false;
    for (const unsigned char c : path)
        if (c <= 0x20 || c >= 0x7F || c == '#' || c == '\\')
            return false;
    return true;
}
