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

// A program started with standard input from /dev/null and its standard output and error collected, that
// nobody waits for: its owner polls it from a loop that runs anyway (a host's run loop, the window's
// timer) and goes on when it has ended. Destroying it while the program runs stops the program.
class WatchedProgram {
 public:
  WatchedProgram() = default;
  ~WatchedProgram();
  WatchedProgram(const WatchedProgram&) = delete;
  WatchedProgram& operator=(const WatchedProgram&) = delete;

  // Starts argv[0] (a full path) with argv and our environment, where each "NAME=value" of environment
  // replaces or adds that variable. False when it could not be started (or one already runs).
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});
  // Collects what the program wrote so far and whether it ended; true once it has ended. Never waits.
  bool Poll();
  // Asks the program to end (SIGTERM) and waits for it; its exit then counts as abnormal.
  void Stop();
  bool Running() const { return mPid > 0; }
  // The running program's process id; 0 when none runs.
  int Pid() const { return mPid; }
  int ExitCode() const { return mExitCode; }  // -1 when it did not exit normally
  const std::string& Output() const { return mOutput; }
  const std::string& Errors() const { return mErrors; }

 private:
  void Drain();
  void CloseFds();
  int mPid = 0;
  int mOut = -1;
  int mErr = -1;
  int mExitCode = -1;
  bool mStopped = false;
  std::string mOutput;
  std::string mErrors;
};

// Starts argv[0] and does not wait for it; the child is reaped in the background.
bool StartDetached(const std::vector<std::string>& argv);
