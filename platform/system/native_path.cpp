/*
 * Refuses text with a backslash, then asks std::filesystem; an exception on the way counts as not
 * absolute.
 */
#include "platform/system/native_path.h"

#include "platform/system/utf8_path.h"

bool IsNativeAbsolutePath(const std::string& path)
{
    if (path.find('\\') != std::string::npos)
        return false;
    try
    {
        return PathFromUtf8(path).is_absolute();
    }
    catch (...)
    {
        return false;
    }
}
