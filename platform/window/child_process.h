#pragma once
// Starting desktop programs (file dialogs, the URL opener) with an argument vector: no shell ever sees
// the arguments, so names and paths cannot change what runs.

#include <functional>
#include <string>
#include <vector>

// The full path of an executable found on PATH, or "" when there is none.
std::string FindProgramOnPath(const std::string& name);

struct ProgramResult {
  bool started = false;
  int exitCode = -1;          // -1 when it did not exit normally
  std::string output;         // what it wrote to its standard output
};

// Runs argv[0] (a full path) with argv, its standard input from /dev/null, and collects its standard
// output. While it runs, wait() is called repeatedly (the caller keeps its window alive there); when
// wait() returns false the program is stopped and the result says it did not exit normally.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::function<bool()>& wait);

// Starts argv[0] and does not wait for it; the child is reaped in the background.
bool StartDetached(const std::vector<std::string>& argv);
