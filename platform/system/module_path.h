#pragma once

#include <string>

// Where the code that is running was loaded from.
struct ModuleLocation
{
    std::string file;          // absolute path of the shared library or program file; empty when unknown
    bool isMainProgram = true; // false when the code lives in a shared library (the plug-in)
};

// The module that contains this code: the plug-in library when linked into one, else the program.
ModuleLocation ThisModuleLocation();

// An opaque handle of that module (its load address); null when unknown.
const void* ThisModuleHandle();

// The folder part of a file path, without a trailing separator; empty when the path has no folder.
std::string ParentFolder(const std::string& path);
