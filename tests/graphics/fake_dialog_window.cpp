// Stands in for the desktop's file dialog program in the window tests: opens one top-level window that
// says whose it is (_NET_WM_PID), as the dialog toolkits' windows do, reports the window's id into the
// file named by its first argument, then waits. When "<report>.answer" appears it prints that file's text
// (the chosen path) and exits 0, as a dialog answered by the user does; SIGTERM ends it as a cancel.
// Further arguments (the dialog's own) are ignored.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string report = argv[1];
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 3;
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 900, 500, 300, 200, 0, 0, 0xCCCCCC);
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XStoreName(d, w, "Open file");
  XMapWindow(d, w);
  XSync(d, False);
  {
    std::ofstream(report + ".tmp") << w << "\n";
    std::rename((report + ".tmp").c_str(), report.c_str());
  }
  for (;;) {
    std::ifstream answer(report + ".answer");
    if (answer) {
      std::stringstream text;
      text << answer.rdbuf();
      std::fputs(text.str().c_str(), stdout);
      XCloseDisplay(d);
      return 0;
    }
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
    }
    usleep(20000);
  }
}
