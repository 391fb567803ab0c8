// The editor window on Windows, embedded in a host window of the test's own and driven through its
// window procedure with synthetic messages: virtual-key codes, typed characters, wheel notches, double
// clicks, keys left to the host, the clipboard, and the painted picture read back through OpenGL (a child
// window's pixels do not reach the X screen under wine).
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/graphics/igraphics.h"
#include "platform/window/editor_window.h"

namespace {

// One recorded callback. kind is the tag the tests filter on; d is filled in only for wheel events
// and key only for key events, so the rest keep their defaults.
struct Event {
  std::string kind;
  float x = 0.f, y = 0.f, d = 0.f;
  IKeyPress key;
};

// Logs each mouse and key callback in order of arrival, so a test sends messages and then checks
// which events came out. Its opaque fill of 200, 40, 30 has a different value in each channel,
// which lets the pixel test notice swapped red and blue.
class ProbeControl : public IControl {
 public:
  explicit ProbeControl(const IRECT& r) : IControl(r) {}
  void OnMouseDown(float x, float y, const IMouseMod&) override { events.push_back({"down", x, y, 0.f, {}}); }
  void OnMouseUp(float x, float y, const IMouseMod&) override { events.push_back({"up", x, y, 0.f, {}}); }
  void OnMouseWheel(float x, float y, const IMouseMod&, float d) override { events.push_back({"wheel", x, y, d, {}}); }
  void OnMouseDblClick(float x, float y, const IMouseMod&) override { events.push_back({"dbl", x, y, 0.f, {}}); }
  // The press is recorded before the verdict is returned, so F1 shows up in events even though the
  // control declines it. Returning true for the other keys means they were used here and must not
  // reach the host.
  bool OnKeyDown(float x, float y, const IKeyPress& k) override {
    events.push_back({"key", x, y, 0.f, k});
    return k.VK != kVK_F1;  // F1 belongs to the host
  }
  void Draw(IGraphics& g) override { g.FillRect(IColor(255, 200, 40, 30), mRECT); }

  // Returns copies, so a result stays valid after events is cleared for the next case.
  std::vector<Event> Of(const std::string& kind) const {
    std::vector<Event> out;
    for (const Event& e : events)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  std::vector<Event> events;
};

// What the host window was sent.
std::vector<WPARAM> gHostKeys;

// Notes key-down messages only, so one press counts once, and still gives every message its
// default handling.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN) gHostKeys.push_back(wParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A window class can be registered only once per process under a given name, while each test makes
// a fresh host. The static flag skips later registrations, and a failed one is tried again on the
// next call.
HWND MakeHostWindow(int width, int height) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TubrixTestHost";
    registered = RegisterClassW(&wc) != 0;
  }
  return CreateWindowExW(0, L"TubrixTestHost", L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Runs a plain host-style message loop for about ms milliseconds. Posted messages and timers are
// delivered only while this runs; messages the tests send go straight to the window procedure.
void PumpFor(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  MSG msg;
  // The signed difference keeps the comparison right when the tick count wraps past zero: with end
  // at 5 and the clock still at 0xFFFFFFFB, the subtraction gives 10 ms left.
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Sleeps until input arrives or 5 ms pass, so the loop neither spins nor overshoots its end by
    // much when nothing happens.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

class EmbeddedWindow : public ::testing::Test {
 protected:
  // Builds a 600 x 300 editor inside a larger host, with the probe over the right half and the
  // white panel showing on the left. The graphics object is moved into the window, so tests reach
  // it afterwards through window->Graphics().
  void SetUp() override {
    host = MakeHostWindow(700, 400);
    ASSERT_NE(host, nullptr);
    auto graphics = std::make_unique<IGraphics>(600, 300, 1.f);
    graphics->AttachPanelBackground(COLOR_WHITE);
    probe = static_cast<ProbeControl*>(graphics->AttachControl(new ProbeControl(IRECT(300, 0, 600, 300))));
    EditorWindowOptions options;
    options.parentWindow = reinterpret_cast<std::uintptr_t>(host);
    options.idleTick = [this] { ++ticks; };
    std::string error;
    window = EditorWindow::OpenGraphics(std::move(graphics), options, &error);
    ASSERT_TRUE(window) << error;
    view = reinterpret_cast<HWND>(window->NativeWindow());
    // Keys go to the control under the pointer.
    POINT pt{450, 150};
    ClientToScreen(view, &pt);
    // Moves the real pointer to the middle of the probe, which spans x 300 to 600 and y 0 to 300.
    // Without this, key presses would have no reason to land on it.
    SetCursorPos(pt.x, pt.y);
    PumpFor(100);
    // The list is global and outlives a test, so it is emptied last, after the pump has delivered
    // whatever opening the window caused.
    gHostKeys.clear();
  }
  // The editor goes first: destroying the host also destroys its child windows, which would take
  // the view away while the editor object still holds it. This runs even when SetUp stopped at a
  // failed assertion, hence the check on host.
  void TearDown() override {
    window.reset();
    if (host) DestroyWindow(host);
  }

  // Sends a full press and release. Sent messages never pass through TranslateMessage, so the
  // character has to be supplied by hand; typed 0 means the key produces none.
  void Key(WPARAM vk, unsigned scan, wchar_t typed = 0) {
    // The low 16 bits hold the repeat count and the scan code starts at bit 16, so the left arrow
    // (0x4B) gives 0x004B0001.
    const LPARAM lParam = static_cast<LPARAM>(1u | (scan << 16));
    SendMessageW(view, WM_KEYDOWN, vk, lParam);
    if (typed) SendMessageW(view, WM_CHAR, typed, lParam);
    // A release also sets bit 30 (the key was down before) and bit 31 (it is going up): 0xC04B0001
    // for the left arrow.
    SendMessageW(view, WM_KEYUP, vk, static_cast<LPARAM>(lParam | (1u << 30) | (1u << 31)));
  }
  // Sends only plain button-down messages, never WM_LBUTTONDBLCLK, so a double click has to be
  // worked out by the editor window itself. Coordinates are relative to the view's client area.
  void Click(int x, int y) {
    SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }

  HWND host = nullptr;
  HWND view = nullptr;
  std::unique_ptr<EditorWindow> window;
  ProbeControl* probe = nullptr;
  int ticks = 0;
};

TEST_F(EmbeddedWindow, IsAChildOfTheHostWindowAtTheEditorsSize) {
  EXPECT_EQ(GetParent(view), host);
  EXPECT_TRUE(GetWindowLongPtrW(view, GWL_STYLE) & WS_CHILD);
  RECT r{};
  GetClientRect(view, &r);
  EXPECT_EQ(r.right - r.left, 600);
  EXPECT_EQ(r.bottom - r.top, 300);
}

TEST_F(EmbeddedWindow, ItsOwnTimerTicksIdleFromTheHostsMessageLoop) {
  const int before = ticks;
  PumpFor(300);  // only the host's loop runs: nothing of ours is on the stack
  EXPECT_GE(ticks - before, 5);  // 20 ms period; a loaded machine delivers fewer
}

// No character message follows these keys, so the press has to be reported from the key-down
// message alone, exactly once per press.
TEST_F(EmbeddedWindow, SpecialKeysArriveAsTheirVirtualKeyCodes) {
  struct Case { WPARAM vk; unsigned scan; int expected; };
  const Case cases[] = {
      {VK_LEFT, 0x4B, kVK_LEFT}, {VK_RIGHT, 0x4D, kVK_RIGHT}, {VK_UP, 0x48, kVK_UP}, {VK_DOWN, 0x50, kVK_DOWN},
      {VK_RETURN, 0x1C, kVK_RETURN}, {VK_ESCAPE, 0x01, kVK_ESCAPE}, {VK_BACK, 0x0E, kVK_BACK},
      {VK_DELETE, 0x53, kVK_DELETE}, {VK_HOME, 0x47, kVK_HOME}, {VK_END, 0x4F, kVK_END},
      {VK_PRIOR, 0x49, kVK_PRIOR}, {VK_NEXT, 0x51, kVK_NEXT}, {VK_F5, 0x3F, kVK_F1 + 4},
  };
  for (const Case& c : cases) {
    probe->events.clear();
    Key(c.vk, c.scan);
    const auto keys = probe->Of("key");
    ASSERT_EQ(keys.size(), 1u) << "vk " << c.vk;
    EXPECT_EQ(keys[0].key.VK, c.expected) << "vk " << c.vk;
  }
}

// Each case sends a key-down and a character message but expects a single event, carrying the key
// code from the first and the text from the second. The code units are UTF-16; the expected
// strings are their UTF-8 bytes, for instance 0x20AC as E2 82 AC.
TEST_F(EmbeddedWindow, TypedCharactersArriveAsUtf8WithTheirKey) {
  struct Case { WPARAM vk; unsigned scan; wchar_t typed; const char* utf8; };
  const Case cases[] = {
      {'A', 0x1E, L'a', "a"},
      {'A', 0x1E, L'A', "A"},                 // shifted: the character says so, the key stays 'A'
      {'7', 0x08, L'7', "7"},
      {'E', 0x12, 0x00E9, "\xC3\xA9"},        // é from a keyboard layout that has it
      {'E', 0x12, 0x20AC, "\xE2\x82\xAC"},    // € (outside the ANSI code page's first half)
      {'K', 0x25, 0x043A, "\xD0\xBA"},        // Cyrillic к (in no Western code page)
  };
  for (const Case& c : cases) {
    probe->events.clear();
    Key(c.vk, c.scan, c.typed);
    const auto keys = probe->Of("key");
    ASSERT_EQ(keys.size(), 1u) << c.utf8;
    EXPECT_STREQ(keys[0].key.utf8, c.utf8);
    EXPECT_EQ(keys[0].key.VK, static_cast<int>(c.vk));
  }
}

TEST_F(EmbeddedWindow, ACharacterBeyondTheBasicPlaneComesInTwoHalvesAndArrivesWhole) {
  const LPARAM lParam = static_cast<LPARAM>(1u | (0x1Eu << 16));
  SendMessageW(view, WM_KEYDOWN, 'A', lParam);
  // The halves combine as 0x10000 + (0x3C << 10) + 0x3B8 = 0x1F3B8. Neither is a character alone,
  // so exactly one event may come out, and only with the full four-byte sequence.
  SendMessageW(view, WM_CHAR, 0xD83C, lParam);  // U+1F3B8, the guitar
  SendMessageW(view, WM_CHAR, 0xDFB8, lParam);
  const auto keys = probe->Of("key");
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_STREQ(keys[0].key.utf8, "\xF0\x9F\x8E\xB8");
}

// The probe declines F1 and accepts F2, so the host must see the first and not the second. The
// pump gives a forwarded key time to arrive if it was posted.
TEST_F(EmbeddedWindow, KeysTheEditorLeavesGoToTheHostWindow) {
  Key(VK_F1, 0x3B);
  Key(VK_F2, 0x3C);
  PumpFor(50);
  ASSERT_EQ(gHostKeys.size(), 1u);
  EXPECT_EQ(gHostKeys[0], static_cast<WPARAM>(VK_F1));
}

TEST_F(EmbeddedWindow, WheelNotchesArriveAsWholeSteps) {
  struct Case { short delta; float expected; };
  const Case cases[] = {{WHEEL_DELTA, 1.f}, {-WHEEL_DELTA, -1.f}, {3 * WHEEL_DELTA, 3.f}};
  for (const Case& c : cases) {
    probe->events.clear();
    // The wheel message carries screen coordinates.
    POINT pt{400, 100};
    ClientToScreen(view, &pt);
    // The high word of wParam is the signed delta, 120 to a notch, so 360 must arrive as 3. The
    // event's position must be back in client coordinates, 400 and 100.
    SendMessageW(view, WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta), MAKELPARAM(pt.x, pt.y));
    const auto wheels = probe->Of("wheel");
    ASSERT_EQ(wheels.size(), 1u) << c.delta;
    EXPECT_FLOAT_EQ(wheels[0].d, c.expected);
    EXPECT_FLOAT_EQ(wheels[0].x, 400.f);
    EXPECT_FLOAT_EQ(wheels[0].y, 100.f);
  }
  // A fine-grained wheel's half notches add up to one step.
  probe->events.clear();
  POINT pt{400, 100};
  ClientToScreen(view, &pt);
  // 60 of the 120 units make no event yet; the remainder has to be kept until the next message
  // completes the notch.
  SendMessageW(view, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), MAKELPARAM(pt.x, pt.y));
  EXPECT_TRUE(probe->Of("wheel").empty());
  SendMessageW(view, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), MAKELPARAM(pt.x, pt.y));
  ASSERT_EQ(probe->Of("wheel").size(), 1u);
  EXPECT_FLOAT_EQ(probe->Of("wheel")[0].d, 1.f);
}

TEST_F(EmbeddedWindow, TwoQuickClicksInPlaceAreADoubleClickAndAThirdStartsOver) {
  Click(450, 150);
  Click(451, 151);
  Click(451, 151);
  // The second click is reported as a double click in place of a button-down, so three clicks give
  // down, double, down.
  EXPECT_EQ(probe->Of("down").size(), 2u);
  ASSERT_EQ(probe->Of("dbl").size(), 1u);
  EXPECT_FLOAT_EQ(probe->Of("dbl")[0].x, 451.f);
  probe->events.clear();
  // This lies about 100 pixels from the previous click in both directions, so it cannot pair with
  // that one either.
  Click(350, 50);
  Click(550, 250);  // too far from the first
  EXPECT_EQ(probe->Of("dbl").size(), 0u);
}

TEST_F(EmbeddedWindow, ClipboardTextGoesThroughTheSystemClipboardAsUnicode) {
  const std::string text = "Tubrix \xC3\xA9\xE2\x82\xAC";
  ASSERT_TRUE(window->SetClipboardText(text));
  ASSERT_TRUE(OpenClipboard(host));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  // The handle belongs to the clipboard and may be used only while it is open, so the text is
  // copied out first. The clipboard is then closed before the editor is asked to read it back.
  const std::wstring wide(static_cast<const wchar_t*>(GlobalLock(data)));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(wide, L"Tubrix \u00E9\u20AC");
  std::string back;
  ASSERT_TRUE(window->GetClipboardText(back));
  EXPECT_EQ(back, text);
}

TEST_F(EmbeddedWindow, TheControlsCursorShowsOverTheWindow) {
  struct Case { ECursor cursor; LPCSTR system; };  // the IDC_ names are ANSI resource ids here
  const Case cases[] = {{ECursor::HAND, IDC_HAND}, {ECursor::IBEAM, IDC_IBEAM}, {ECursor::SIZEWE, IDC_SIZEWE},
                        {ECursor::SIZENS, IDC_SIZENS}, {ECursor::ARROW, IDC_ARROW}};
  for (const Case& c : cases) {
    window->SetCursor(c.cursor);
    // What the system sends when the pointer moves over the window's client area.
    SendMessageW(view, WM_SETCURSOR, reinterpret_cast<WPARAM>(view), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // Loading a system cursor returns the same shared handle each time, so comparing handles is
    // enough.
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.system)) << static_cast<int>(c.cursor);
  }
}

// The address with a space shows that an https scheme alone is not enough to be accepted.
TEST_F(EmbeddedWindow, OnlyWebAddressesAreOpened) {
  for (const char* url : {"file:///C:/Windows/notepad.exe", "C:\\Windows\\notepad.exe", "javascript:alert(1)",
                          "https://example.com/a b", "calc"}) {
    EXPECT_FALSE(window->OpenURL(url)) << url;
  }
}

TEST_F(EmbeddedWindow, PaintsTheContextIntoItsOwnBufferAndPrintsItForOthers) {
  PumpFor(100);
  std::vector<unsigned char> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(window->ReadPixels(rgba, w, h));
  ASSERT_EQ(w, 600);
  ASSERT_EQ(h, 300);
  // Four bytes a pixel in rows of 600, top row first. The row length is fixed here, which is why
  // the size is asserted beforehand.
  const auto at = [&](int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * 600 + x) * 4; };
  // Left half: the white panel; right half: the probe's colour.
  EXPECT_EQ(at(100, 150)[0], 255);
  EXPECT_EQ(at(100, 150)[2], 255);
  EXPECT_EQ(at(450, 150)[0], 200);
  EXPECT_EQ(at(450, 150)[1], 40);
  EXPECT_EQ(at(450, 150)[2], 30);

  // What a host or a capture tool gets from PrintWindow.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = 600;
  // A negative height makes the bitmap top-down, so row 0 is the top of the picture as in the
  // buffer above. Its bytes run blue, green, red, so the indices for red and blue are exchanged in
  // the checks below.
  bi.bmiHeader.biHeight = -300;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SendMessageW(view, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
  // GDI may batch its drawing; the batch has to be finished before the bitmap's memory is read
  // directly.
  GdiFlush();
  const auto* bgra = static_cast<const unsigned char*>(bits);
  const auto px = [&](int x, int y) { return bgra + (static_cast<std::size_t>(y) * 600 + x) * 4; };
  EXPECT_EQ(px(450, 150)[2], 200);  // red
  EXPECT_EQ(px(450, 150)[1], 40);
  EXPECT_EQ(px(450, 150)[0], 30);
  EXPECT_EQ(px(100, 150)[1], 255);
  // A bitmap must not be deleted while selected into a device context, so the old one goes back
  // first. bits is dead once the bitmap is gone.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// Grows past the host's own 700 x 400 and then shrinks below the starting size. A client rectangle
// begins at 0, 0, so right and bottom are the width and height.
TEST_F(EmbeddedWindow, FollowsTheHostsSizeBothWays) {
  window->SetWindowSize(900, 500);
  PumpFor(50);
  RECT r{};
  GetClientRect(view, &r);
  EXPECT_EQ(r.right, 900);
  EXPECT_EQ(r.bottom, 500);
  EXPECT_EQ(window->Graphics().Width(), 900);
  window->SetWindowSize(464, 261);
  PumpFor(50);
  GetClientRect(view, &r);
  EXPECT_EQ(r.right, 464);
  EXPECT_EQ(window->Graphics().Height(), 261);
}

// ----- File prompts: the common item dialog, answered by a thread timer as a user would -----

struct DialogScript {
  HWND expectedOwner = nullptr;
  HWND seenOwner = nullptr;
  std::wstring typeName;  // typed into the name field before pressing the default button; empty cancels
  bool seen = false;
  int waits = 0;
};
// A timer callback gets no user pointer, so the script is reached through this global. It points
// at a test's local variable and must be null again before that test returns.
DialogScript* gScript = nullptr;

// Child enumeration also visits nested children, so the edit inside the dialog's combo box is
// reachable. Returning FALSE stops at the first visible match; with no match the caller's handle
// stays null.
BOOL CALLBACK FindEdit(HWND hwnd, LPARAM out) {
  wchar_t cls[32] = {};
  GetClassNameW(hwnd, cls, 32);
  if (std::wstring(cls) == L"Edit" && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(out) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// #32770 is the system's class for dialog windows. Requiring visibility keeps the timer from
// answering one that is still being set up.
BOOL CALLBACK FindDialog(HWND hwnd, LPARAM out) {
  wchar_t cls[32] = {};
  GetClassNameW(hwnd, cls, 32);
  if (std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(out) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Runs inside the dialog's own message loop while the prompt call is blocking the test. Each tick
// looks for a visible dialog on this thread, and the first one found is answered once, by
// cancelling or by typing a name and confirming.
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR id, DWORD) {
  if (!gScript || gScript->seen) return;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) {
    if (++gScript->waits > 250) KillTimer(nullptr, id);  // give up after about 5 s
    return;
  }
  // Set before anything is posted, so a further tick cannot answer the same dialog twice.
  gScript->seen = true;
  KillTimer(nullptr, id);
  gScript->seenOwner = GetWindow(dialog, GW_OWNER);
  if (gScript->typeName.empty()) {
    // Posted rather than sent, so this callback returns before the dialog starts to close.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  HWND edit = nullptr;
  EnumChildWindows(dialog, FindEdit, reinterpret_cast<LPARAM>(&edit));
  if (edit) SetWindowTextW(edit, gScript->typeName.c_str());
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// The path ends in a backslash, so a file name can be appended directly.
std::wstring WineTempFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return folder;
}

std::string Utf8(const std::wstring& w) {
  // Four bytes per UTF-16 unit is always enough, plus one for the terminator. The length of -1
  // makes the returned count include that terminator, hence n - 1: a lone é returns 3 and leaves 2
  // bytes.
  std::string out(w.size() * 4 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
  return out;
}

// Prompt results are expected with forward slashes. Working byte by byte is fine in UTF-8, where
// every byte of a multi-byte character is 0x80 or above and cannot equal a backslash.
std::string Forward(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

TEST_F(EmbeddedWindow, AFilePromptIsOwnedByTheHostsTopLevelWindowAndACancelGivesNothing) {
  DialogScript script;
  gScript = &script;
  // The script is in place before the timer starts, and the timer before the prompt, because the
  // prompt does not return until the dialog has been answered.
  SetTimer(nullptr, 0, 20, AnswerDialog);
  bool called = false;
  // Starts non-empty so that a callback with an empty name can be told apart from no callback at
  // all.
  std::string chosen = "unchanged";
  window->Graphics().GetDialogs().PromptForFile("", Utf8(WineTempFolder()), EFileAction::Open, "tbx",
                                                [&](const std::string& file, const std::string&) {
                                                  called = true;
                                                  chosen = file;
                                                });
  gScript = nullptr;
  ASSERT_TRUE(script.seen) << "no dialog appeared";
  // The owner must be the host, not the view: a child window cannot own a dialog.
  EXPECT_EQ(script.seenOwner, host);
  EXPECT_TRUE(called);
  EXPECT_EQ(chosen, "");
}

TEST_F(EmbeddedWindow, ASavePromptGivesTheTypedNameWithTheDesignExtensionAndItsFolder) {
  const std::wstring folder = WineTempFolder();
  DialogScript script;
  // A full path typed without an extension: the result must gain .tbx, and the reported folder
  // keeps its trailing slash.
  script.typeName = folder + L"tubrix prompt \u00E9";
  gScript = &script;
  SetTimer(nullptr, 0, 20, AnswerDialog);
  std::string chosen, chosenFolder;
  window->Graphics().GetDialogs().PromptForFile("", Utf8(folder), EFileAction::Save, "tbx",
                                                [&](const std::string& file, const std::string& in) {
                                                  chosen = file;
                                                  chosenFolder = in;
                                                });
  gScript = nullptr;
  ASSERT_TRUE(script.seen) << "no dialog appeared";
  EXPECT_EQ(script.seenOwner, host);
  EXPECT_EQ(chosen, Forward(Utf8(folder)) + "tubrix prompt \xC3\xA9.tbx");
  EXPECT_EQ(chosenFolder, Forward(Utf8(folder)));
}

}  // namespace
