#pragma once

#include <string>
#include <vector>

// The program's arguments after its own name, as UTF-8. Linux hands them over as they are; Windows reads
// the command line as UTF-16 and converts it once, because main's narrow argv is in the ANSI code page
// and loses every character that page does not hold.
std::vector<std::string> ProgramArguments(int argc, char** argv);
