/*
 * Looks for the documents folder in a fixed order: the override, the user-dirs file under the
 * configuration folder, then "Documents" in the home folder. Each step runs only when the one
 * before gave nothing, and without a home folder the lookup ends empty before the file is opened.
 * The parser takes its text and home folder as arguments, so it depends on neither environment nor
 * disk.
 */
#include "platform/system/user_folders.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <pwd.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// Guards gDocumentsOverride, which is read and replaced only under this lock.
std::mutex gOverrideMutex;
std::optional<std::string> gDocumentsOverride;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HomeDirectory()
{
    std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a return value of 0 with found left null, so both are checked.
    // The entry's texts lie in buffer; returning pw_dir as a std::string copies it before the
    // buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return found->pw_dir;
    return {};
}

std::string TrimTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string ConfigHome(const std::string& home)
{
    // A relative value is passed over in favour of the default, "/.config" under the home folder.
    const std::string configured = Environment("XDG_CONFIG_HOME");
    if (!configured.empty() && configured.front() == '/')
        return configured;
    return home + "/.config";
}

} // namespace

std::string ParseXdgUserDir(const std::string& fileText, const std::string& key, const std::string& home)
{
    std::istringstream lines(fileText);
    std::string line;
    std::string result;
    while (std::getline(lines, line))
    {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] == '#')
            continue;
        if (line.compare(at, key.size(), key) != 0)
            continue;
        // The key must be followed directly by '=', so "XDG_DOCUMENTS_DIR_OLD=" does not match
        // "XDG_DOCUMENTS_DIR", nor does a line with a space before the sign.
        at += key.size();
        if (at >= line.size() || line[at] != '=')
            continue;
        ++at;
        if (at >= line.size() || line[at] != '"')
            continue;
        ++at;
        std::string value;
        bool closed = false;
        for (; at < line.size(); ++at)
        {
            const char c = line[at];
            // A backslash makes the next character literal, so an escaped quote does not end the
            // value.
            if (c == '\\' && at + 1 < line.size())
                value.push_back(line[++at]);
            else if (c == '"')
            {
                closed = true;
                break;
            }
            else
                value.push_back(c);
        }
        // A line without its closing quote is dropped whole, and an earlier valid assignment stays
        // in force.
        if (!closed)
            continue;
        // The file's own rule: a path relative to $HOME or an absolute one; anything else is ignored.
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
        {
            if (home.empty())
                continue;
            result = TrimTrailingSlashes(home + value.substr(5));
        }
        else if (!value.empty() && value.front() == '/')
            result = TrimTrailingSlashes(value);
        // The last assignment in the file wins, as when the shell sources it.
    }
    return result;
}

void SetUserDocumentsDirectoryOverride(std::optional<std::string> folder)
{
    const std::lock_guard lock(gOverrideMutex);
    gDocumentsOverride = std::move(folder);
}

std::string UserDocumentsDirectory()
{
    {
        const std::lock_guard lock(gOverrideMutex);
        if (gDocumentsOverride)
            return *gDocumentsOverride;
    }
    const std::string home = HomeDirectory();
    if (home.empty())
        return {};
    std::ifstream file(ConfigHome(home) + "/user-dirs.dirs", std::ios::binary);
    if (file)
    {
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::string documents = ParseXdgUserDir(text, "XDG_DOCUMENTS_DIR", home);
        if (!documents.empty())
            return documents;
    }
    const std::string base = TrimTrailingSlashes(home);
    // A home of "/" is handled apart, as plain joining would give "//Documents".
    return base == "/" ? "/Documents" : base + "/Documents";
}
