/*
 * Runs the real editor control without a window and turns what it does into data a test can
 * compare. A test calls Make() once, scripts the dialogs or menus, then drives the control and
 * reads the result from the log, the fake host or the drawing record. Callbacks write to the
 * shared log through LogLine, and TakeLog() empties it between steps. The control keeps references
 * into the fixture, so the fixture's destructor removes it before those members go away.
 */
#pragma once
// An editor control attached to a drawing context without a window: a recording backend, a stand-in
// window host for the clipboard and the cursor, scripted dialogs and a scripted menu responder. Every
// callback the editor makes is written to a log as one line of text.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/gui_control_factory.h"
#include "editor/tubrix_gui_control.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/graphics/igraphics.h"
#include "platform/graphics/menu_responder.h"
#include "platform/graphics/recording_backend.h"
#include "platform/graphics/window_host.h"

// Keeps what the editor hands to its window in plain fields, which a test may read or preset
// directly. Repaint and resize requests are dropped, so nothing is drawn until the test asks for
// it.
class FakeWindowHost : public GraphicsWindowHost
{
public:
    void RequestRepaint() override {}
    void SetCursor(ECursor c) override { cursor = c; }
    bool SetClipboardText(const std::string& t) override
    {
        // Counted before the refusal, so clipboardWrites is the number of attempts. A refused
        // write leaves the earlier text in place.
        ++clipboardWrites;
        if (refuseClipboard)
            return false;
        clipboard = t;
        hasClipboard = true;
        return true;
    }
    bool GetClipboardText(std::string& t) override
    {
        // The stored text is copied out even when hasClipboard is false, so the return value alone
        // tells a caller whether there is text.
        t = clipboard;
        return hasClipboard;
    }
    bool OpenURL(const std::string& url) override
    {
        openedUrls.push_back(url);
        return true;
    }
    bool RunModalStep() override { return false; }
    void ResizeWindow(int, int) override {}

    // Sets the clipboard as another program would: it ignores refuseClipboard and does not add to
    // clipboardWrites.
    void PutText(const std::string& t)
    {
        clipboard = t;
        hasClipboard = true;
    }

    ECursor cursor = ECursor::ARROW;
    std::string clipboard;
    bool hasClipboard = false;
    bool refuseClipboard = false;
    int clipboardWrites = 0;
    std::vector<std::string> openedUrls;
};

// Puts one space before each argument in the stream's default format: LogLine("setTrim", true,
// -6.0) gives "setTrim 1 -6". An empty string still leaves its space at the end of the line.
template <typename... T>
std::string LogLine(const char* name, const T&... args)
{
    std::ostringstream s;
    s << name;
    ((s << ' ' << args), ...);
    return s.str();
}

template <std::size_t N>
std::string BytesText(const std::array<std::uint8_t, N>& b)
{
    std::ostringstream s;
    for (std::size_t i = 0; i < N; ++i)
        s << (i ? "," : "") << static_cast<unsigned>(b[i]);
    return s.str();
}

class EditorFixture : public ::testing::Test
{
protected:
    static constexpr int kWidth = 1392;
    static constexpr int kHeight = 783;

    EditorFixture() : g(kWidth, kHeight)
    {
        g.AttachBackend(&rec);
        g.SetWindowHost(&host);
        g.SetDialogs(&dialogs);
        g.SetMenuResponder(&menus);
    }

    // Members are destroyed in reverse order, so host, dialogs, menus, the log and midiCc go
    // before g. The controls are removed first because their callbacks refer to the log and
    // midiCc; the pointers are then cleared so that g does not keep addresses of destroyed
    // objects.
    ~EditorFixture() override
    {
        g.RemoveAllControls();
        g.SetWindowHost(nullptr);
        g.SetDialogs(nullptr);
        g.SetMenuResponder(nullptr);
        g.AttachBackend(nullptr);
    }

    EditorCallbacks LoggingCallbacks()
    {
        EditorCallbacks c;
        // The lambdas hold references to the fixture's own log, so a control built with them must
        // not outlive the fixture.
        auto& l = log;
        c.setDesignName = [&l](const std::string& s) { l.push_back(LogLine("setDesignName", s)); };
        c.setDesignDescription = [&l](const std::string& s) { l.push_back(LogLine("setDesignDescription", s)); };
        c.stepToPreviousPreset = [&l] { l.push_back("stepToPreviousPreset"); };
        c.stepToNextPreset = [&l] { l.push_back("stepToNextPreset"); };
        c.requestPresetByIndex = [&l](int i) { l.push_back(LogLine("requestPresetByIndex", i)); };
        c.requestFactoryCollection = [&l] { l.push_back("requestFactoryCollection"); };
        c.requestUserCollection = [&l] { l.push_back("requestUserCollection"); };
        c.requestNewDesign = [&l] { l.push_back("requestNewDesign"); };
        c.requestOpenDesign = [&l] { l.push_back("requestOpenDesign"); };
        c.saveCurrentDesign = [&l] { l.push_back("saveCurrentDesign"); };
        c.saveDesignAs = [&l] { l.push_back("saveDesignAs"); };
        c.setPlayerView = [&l](bool b) { l.push_back(LogLine("setPlayerView", b)); };
        c.setAmplifierEnabled = [&l](bool b) { l.push_back(LogLine("setAmplifierEnabled", b)); };
        c.setSectionEnabled = [&l](int s, bool b) { l.push_back(LogLine("setSectionEnabled", s, b)); };
        c.setToneStackPosition = [&l](int p) { l.push_back(LogLine("setToneStackPosition", p)); };
        c.setSectionBypassGain = [&l](int s, double v) { l.push_back(LogLine("setSectionBypassGain", s, v)); };
        c.setOversampling = [&l](int f) { l.push_back(LogLine("setOversampling", f)); };
        c.setDnaByte = [&l](int i, std::uint8_t b) { l.push_back(LogLine("setDnaByte", i, unsigned(b))); };
        c.copyPreampStage = [&l](int d, int s) { l.push_back(LogLine("copyPreampStage", d, s)); };
        c.setPreampStageDna = [&l](int s, const std::array<std::uint8_t, 11>& b) {
            l.push_back(LogLine("setPreampStageDna", s, BytesText(b)));
        };
        c.setToneStackDna = [&l](const std::array<std::uint8_t, 16>& b) {
            l.push_back(LogLine("setToneStackDna", BytesText(b)));
        };
        c.setPowerAmpDna = [&l](const std::array<std::uint8_t, 13>& b) {
            l.push_back(LogLine("setPowerAmpDna", BytesText(b)));
        };
        c.setKnob = [&l](int k, double v) { l.push_back(LogLine("setKnob", k, v)); };
        c.setTrim = [&l](bool in, double v) { l.push_back(LogLine("setTrim", in, v)); };
        c.setUserControlsScript = [&l](const std::string& s) { l.push_back(LogLine("setUserControlsScript", s)); };
        c.setPlayerControlValue = [&l](int i, double v) { l.push_back(LogLine("setPlayerControlValue", i, v)); };
        auto& cc = midiCc;
        // Reads the array at the time of the call, so a test can change midiCc after Make(). The
        // number must be 0 to 127, as it is used as an index unchecked.
        c.getMidiCCState = [&cc](int n) -> std::uint64_t { return cc[static_cast<std::size_t>(n)]; };
        c.getHostSampleRate = [] { return 48000.0; };
        return c;
    }

    // Builds and attaches the editor; the context owns it.
    TubrixGUIControl& Make(EditorStartValues values = {})
    {
        auto control = MakeTubrixGUIControl(IRECT(0, 0, kWidth, kHeight), LoggingCallbacks(), std::move(values));
        // The plain pointer is taken before release() gives up ownership. It stays usable until
        // the context removes its controls.
        editor = control.get();
        g.AttachControl(control.release());
        return *editor;
    }

    // One paint through the context, with a fresh record.
    void Paint()
    {
        rec.Clear();
        g.Draw();
    }

    // Swapping leaves the log empty, so each check covers only the calls made since the last one.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> l;
        l.swap(log);
        return l;
    }

    RecordingBackend rec;
    IGraphics g;
    FakeWindowHost host;
    ScriptedDialogs dialogs;
    ScriptedMenuResponder menus;
    std::vector<std::string> log;
    std::array<std::uint64_t, 128> midiCc{};
    // Null until Make() has run; not an owner.
    TubrixGUIControl* editor = nullptr;
};
