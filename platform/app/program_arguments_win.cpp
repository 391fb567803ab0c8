/*
 * Splits the process's UTF-16 command line and converts each argument to UTF-8.
 */
#include "platform/app/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/system/windows_text.h"

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // If splitting fails, the narrow arguments serve instead, unconverted.
    if (wide == nullptr)
        return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i)
        args.push_back(Utf8FromWide(wide[i]));
    // Frees the array and its strings together.
    LocalFree(wide);
    return args;
}
