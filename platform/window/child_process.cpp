/*
 * Spawns programs with posix_spawn and gathers what they write through non-blocking pipes.
 * RunProgram keeps its caller inside one loop that reads the pipe, checks for the exit and calls
 * wait. WatchedProgram splits the same work over calls: Start opens the pipes, each Poll drains
 * them and checks for the exit, and Stop forces the end. StartDetached keeps no pipe and leaves
 * the reaping to a thread. Each of these refuses an argv[0] that is not an absolute path, which
 * FindProgramOnPath can supply.
 */
#include "platform/window/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The pointers borrow the strings' own storage, so argv must stay alive and unchanged until the
// spawn call has returned. The closing null is how the spawned program's argument list ends.
std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Our environment with each "NAME=value" of overrides in place of that variable.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
  // An entry without '=' counts as a name in full, since substr then takes the whole string.
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& o : overrides) replaced = replaced || nameOf(o) == nameOf(entry);
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), overrides.begin(), overrides.end());
  return env;
}

}  // namespace

std::string FindProgramOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // With "/a:/b" (size 5) the entries start at 0 and 3, then start becomes 6 and the loop ends.
  // Empty entries, as from a trailing colon, are skipped below.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {  // relative PATH entries would depend on the current folder
      const std::string candidate = dir + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return {};
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::function<bool()>& wait) {
  ProgramResult result;
  if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return result;
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child, except for the copy that dup2 makes as
  // its standard output.
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = 0;
  std::vector<char*> args = ArgvPointers(argv);
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must go, or read would never report end of file.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return result;
  }
  result.started = true;
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  bool open = true;
  bool stopped = false;
  int status = 0;
  for (;;) {
    // Emptying the pipe on every pass keeps a program with much output from blocking on a full
    // pipe and never exiting.
    if (open) {
      char buffer[4096];
      for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof(buffer));
        if (n > 0) {
          result.output.append(buffer, static_cast<std::size_t>(n));
        } else {
          if (n == 0) open = false;
          break;
        }
      }
    }
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (!stopped && wait && !wait()) {
      kill(pid, SIGTERM);
      stopped = true;
    }
    // While wait() is in use it sets the pace of the loop. Otherwise this sleeps up to 20 ms,
    // waking early for output; with the pipe at its end, zero descriptors make it a plain pause.
    if (!wait || stopped) {
      pollfd p{out[0], POLLIN, 0};
      poll(&p, open ? 1 : 0, 20);
    }
  }
  // Whatever is left in the pipe after the exit.
  if (open) {
    // The pipe can still be open here, even held by a child of the program, but non-blocking reads
    // stop once it is empty.
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof(buffer))) > 0) result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  result.exitCode = (!stopped && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  return result;
}

WatchedProgram::~WatchedProgram() { Stop(); }

bool WatchedProgram::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  if (mPid > 0 || argv.empty() || argv[0].empty() || argv[0][0] != '/') return false;
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = 0;
  std::vector<char*> args = ArgvPointers(argv);
  const std::vector<std::string> env = EnvironmentWith(environment);
  // envp points into env, which therefore has to be a named local that outlives the spawn.
  std::vector<char*> envp = ArgvPointers(env);
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(out[0]);
    close(err[0]);
    return false;
  }
  mPid = pid;
  mOut = out[0];
  mErr = err[0];
  fcntl(mOut, F_SETFL, O_NONBLOCK);
  fcntl(mErr, F_SETFL, O_NONBLOCK);
  // The previous run's results are cleared only now, so a failed Start leaves them readable.
  mExitCode = -1;
  mStopped = false;
  mOutput.clear();
  mErrors.clear();
  return true;
}

void WatchedProgram::Drain() {
  // A program's chatter on its error output is kept only up to a size worth a log line.
  constexpr std::size_t kMaxErrors = 64 * 1024;
  char buffer[4096];
  for (int* fd : {&mOut, &mErr}) {
    while (*fd >= 0) {
      const ssize_t n = read(*fd, buffer, sizeof(buffer));
      if (n > 0) {
        std::string& to = fd == &mOut ? mOutput : mErrors;
        // Error text past the limit is still read, then dropped, so the program cannot stall on a
        // full pipe. The size is tested before appending, so the last block may overshoot by up to
        // 4095 bytes.
        if (fd == &mOut || to.size() < kMaxErrors) to.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      // EAGAIN means nothing to read yet, and the pipe stays open for the next call. End of file
      // or another error closes it, and the -1 ends the loop.
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        close(*fd);
        *fd = -1;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
  }
}

void WatchedProgram::CloseFds() {
  if (mOut >= 0) close(mOut);
  if (mErr >= 0) close(mErr);
  mOut = mErr = -1;
}

bool WatchedProgram::Poll() {
  if (mPid <= 0) return true;
  Drain();
  int status = 0;
  const pid_t done = waitpid(mPid, &status, WNOHANG);
  if (done == 0) return false;
  // If waitpid fails, the status is unknown: the run counts as ended with -1, so the owner does
  // not poll forever.
  if (done == mPid) mExitCode = (!mStopped && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  else mExitCode = -1;
  // Once reaped, the id may be reused by the system, so it must not be signalled again. Zero also
  // lets Start run another program.
  mPid = 0;
  Drain();  // whatever is left in the pipes after the exit
  CloseFds();
  return true;
}

void WatchedProgram::Stop() {
  if (mPid > 0) {
    mStopped = true;
    kill(mPid, SIGTERM);
    int status = 0;
    // A program that ignores the request is not waited for long: the caller is a UI thread.
    for (int i = 0; i < 50 && waitpid(mPid, &status, WNOHANG) == 0; ++i) usleep(4000);
    // The loop above allows about 200 ms (50 times 4 ms). If it already reaped the child, this
    // call returns -1 rather than 0 and the SIGKILL is skipped.
    if (waitpid(mPid, &status, WNOHANG) == 0) {
      kill(mPid, SIGKILL);
      while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    mPid = 0;
    mExitCode = -1;
  }
  CloseFds();
}

bool StartDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty() || argv[0][0] != '/') return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  std::vector<char*> args = ArgvPointers(argv);
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // Without a waitpid the ended child would stay a zombie for as long as this process runs. The
  // thread copies pid because this function returns first.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
