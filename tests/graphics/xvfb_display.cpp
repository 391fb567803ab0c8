/*
 * Runs one Xvfb server for the whole process and leads X clients to it through DISPLAY. gServer is
 * the shared state: above zero a server is running, so a further start returns at once, and at
 * zero a stop does nothing. A start tries one display number after another until a server's socket
 * appears, then registers the stop for the end of the process. It has to come before anything
 * opens the display, since clients and tools read DISPLAY from the environment.
 */
#include "xvfb_display.h"

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/window/child_process.h"

extern char** environ;

namespace {
pid_t gServer = 0;

// Mesa unloads its GL driver before a sanitizer build's leak check runs, and the check then cannot name
// the driver's own allocations; kept loaded, they match the suppressions the test is run with.
__attribute__((constructor)) void KeepGlDriverLoaded() {
  for (const char* driver : {"swrast_dri.so", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) {
    // RTLD_NODELETE keeps the library mapped, so the handle can be dropped. If neither name loads,
    // nothing else happens.
    if (dlopen(driver, RTLD_NOW | RTLD_NODELETE | RTLD_LOCAL)) break;
  }
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}
}  // namespace

bool StartPrivateDisplay(std::string* error) {
  if (gServer > 0) return true;
  const std::string xvfb = FindProgramOnPath("Xvfb");
  if (xvfb.empty()) {
    if (error) *error = "Xvfb is not installed";
    return false;
  }
  // Starting from the process id spreads programs that run side by side: 1234 % 50 is 34, so that
  // one begins at 121.
  for (int n = 87 + static_cast<int>(getpid() % 50); n < 400; ++n) {
    const std::string number = std::to_string(n);
    if (Exists("/tmp/.X" + number + "-lock") || Exists("/tmp/.X11-unix/X" + number)) continue;
    std::vector<std::string> args{xvfb, ":" + number, "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not change until the spawn is done.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) continue;
    // Ready once its socket exists; a server that exits lost the race for the number.
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        // The server has already been reaped, so zero keeps the code below from killing a
        // stranger's process id.
        pid = 0;
        break;
      }
      if (Exists("/tmp/.X11-unix/X" + number)) {
        gServer = pid;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        std::atexit(StopPrivateDisplay);
        return true;
      }
    }
    if (pid > 0) {
      // Still no socket after 100 waits of 50 ms: this server is given up and the next number is
      // tried.
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  if (error) *error = "no free display number for Xvfb";
  return false;
}

void StopPrivateDisplay() {
  if (gServer <= 0) return;
  // SIGTERM lets the server remove its lock and socket. After about two seconds it is killed
  // outright.
  kill(gServer, SIGTERM);
  int status = 0;
  for (int i = 0; i < 40; ++i) {
    if (waitpid(gServer, &status, WNOHANG) == gServer) {
      gServer = 0;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(gServer, SIGKILL);
  waitpid(gServer, &status, 0);
  gServer = 0;
}
