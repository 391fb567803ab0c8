/*
 * A test builds an EditorFixture, which joins a real IGraphics and a real editor control to a
 * recording backend, a fake window host and a callback log. Input goes in through Key and Type;
 * results are read from the log's lines, the host's counters and clipboard, or the calls recorded
 * by Paint. The control keeps callbacks that point into the log, and the graphics context keeps
 * pointers to the recorder and host, so these three must outlive both. The colour, rectangle and
 * theme helpers also serve tests that do not use the fixture.
 */
#pragma once
// What the editor-core tests share: a drawing context that records instead of rendering, a window host
// with an in-memory clipboard, an editor control whose callbacks write into a log, and colour helpers.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/gui_control_factory.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"
#include "platform/graphics/igraphics.h"
#include "platform/graphics/recording_backend.h"
#include "platform/graphics/window_host.h"

using Op = RecordingBackend::Op;
using Call = RecordingBackend::Call;

// A window without a window: it keeps the clipboard and counts repaint requests.
class FakeWindowHost : public GraphicsWindowHost
{
public:
    void RequestRepaint() override { ++repaints; }
    void SetCursor(ECursor c) override { cursor = c; }
    bool SetClipboardText(const std::string& text) override
    {
        clipboard = text;
        hasText = true;
        return true;
    }
    // Returns false and leaves the caller's string untouched until something has been stored. A
    // stored empty string still counts as text and returns true.
    bool GetClipboardText(std::string& text) override
    {
        if (!hasText)
            return false;
        text = clipboard;
        return true;
    }
    bool OpenURL(const std::string&) override { return true; }
    bool RunModalStep() override { return false; }
    void ResizeWindow(int, int) override {}

    std::string clipboard;
    bool hasText = false;
    int repaints = 0;
    ECursor cursor = ECursor::ARROW;
};

// Every callback appends one line "name(args)" to the log; the getters answer from fields.
struct CallbackLog
{
    std::vector<std::string> lines;
    double hostRate = 48000.0;
    std::uint64_t ccWord = 0;

    // The fold expression streams the arguments in order, and the counter puts a comma before each
    // one but the first: Add("setKnob", 2, 1.5) logs "setKnob(2,1.5)". Bools appear as 1 or 0, and
    // doubles with the stream's default six significant digits, so expected lines must be written
    // that way.
    template <typename... A>
    void Add(const char* name, const A&... args)
    {
        std::ostringstream s;
        s << name << "(";
        int i = 0;
        ((s << (i++ ? "," : "") << args), ...);
        s << ")";
        lines.push_back(s.str());
    }

    // An empty log gives an empty string, so a test can compare the result without checking first.
    std::string Last() const { return lines.empty() ? std::string() : lines.back(); }

    // The lambdas capture this, so the log must not be moved or destroyed while a control still
    // holds the callbacks.
    EditorCallbacks Make()
    {
        EditorCallbacks c;
        c.setDesignName = [this](const std::string& t) { Add("setDesignName", t); };
        c.setDesignDescription = [this](const std::string& t) { Add("setDesignDescription", t); };
        c.stepToPreviousPreset = [this] { Add("stepToPreviousPreset"); };
        c.stepToNextPreset = [this] { Add("stepToNextPreset"); };
        c.requestPresetByIndex = [this](int i) { Add("requestPresetByIndex", i); };
        c.requestFactoryCollection = [this] { Add("requestFactoryCollection"); };
        c.requestUserCollection = [this] { Add("requestUserCollection"); };
        c.requestNewDesign = [this] { Add("requestNewDesign"); };
        c.requestOpenDesign = [this] { Add("requestOpenDesign"); };
        c.saveCurrentDesign = [this] { Add("saveCurrentDesign"); };
        c.saveDesignAs = [this] { Add("saveDesignAs"); };
        c.setPlayerView = [this](bool b) { Add("setPlayerView", b); };
        c.setAmplifierEnabled = [this](bool b) { Add("setAmplifierEnabled", b); };
        c.setSectionEnabled = [this](int s, bool b) { Add("setSectionEnabled", s, b); };
        c.setToneStackPosition = [this](int p) { Add("setToneStackPosition", p); };
        c.setSectionBypassGain = [this](int s, double d) { Add("setSectionBypassGain", s, d); };
        c.setOversampling = [this](int f) { Add("setOversampling", f); };
        // Without the cast the byte would be streamed as a character instead of a number.
        c.setDnaByte = [this](int i, std::uint8_t b) { Add("setDnaByte", i, static_cast<int>(b)); };
        c.copyPreampStage = [this](int d, int s) { Add("copyPreampStage", d, s); };
        // For the three block callbacks the bytes are left out of the log; here just the stage
        // index is recorded.
        c.setPreampStageDna = [this](int s, const std::array<std::uint8_t, 11>&) { Add("setPreampStageDna", s); };
        c.setToneStackDna = [this](const std::array<std::uint8_t, 16>&) { Add("setToneStackDna"); };
        c.setPowerAmpDna = [this](const std::array<std::uint8_t, 13>&) { Add("setPowerAmpDna"); };
        c.setKnob = [this](int k, double v) { Add("setKnob", k, v); };
        c.setTrim = [this](bool in, double v) { Add("setTrim", in, v); };
        c.setUserControlsScript = [this](const std::string& t) { Add("setUserControlsScript", t); };
        c.setPlayerControlValue = [this](int i, double v) { Add("setPlayerControlValue", i, v); };
        // The two getters read their fields at call time and log nothing, so a test can change the
        // answer later. The controller number is ignored: each one reports the same word.
        c.getMidiCCState = [this](int) { return ccWord; };
        c.getHostSampleRate = [this] { return hostRate; };
        return c;
    }
};

// An editor control attached to a recording context of the given size.
struct EditorFixture
{
    explicit EditorFixture(int width = 1392, int height = 783, EditorStartValues values = {})
        : graphics(std::make_unique<IGraphics>(width, height))
    {
        graphics->AttachBackend(&recorder);
        graphics->SetWindowHost(&host);
        auto made = MakeTubrixGUIControl(IRECT(0.f, 0.f, static_cast<float>(width), static_cast<float>(height)),
                                         log.Make(), std::move(values));
        // The raw pointer stays usable for the tests only as long as the control is attached to
        // the graphics context.
        editor = made.release();
        graphics->AttachControl(editor);
    }
    // The control goes first, while the recorder, host and log still exist, and then the backend
    // pointer is cleared.
    ~EditorFixture()
    {
        graphics->RemoveAllControls();
        graphics->AttachBackend(nullptr);
    }

    // One paint of the whole context; the recorder then holds exactly that frame.
    void Paint()
    {
        recorder.Clear();
        graphics->Draw();
    }

    // Calls the control directly, not through the graphics context, and passes on its answer about
    // the key.
    bool Key(int vk, const char* text = "", bool ctrl = false, bool alt = false)
    {
        return editor->OnKeyDown(0.f, 0.f, IKeyPress(text, vk, false, ctrl, alt));
    }

    void Type(const std::string& text)
    {
        for (char c : text)
        {
            const char s[2] = {c, '\0'};
            // Letters and digits carry their own key code; other characters none, since their
            // character codes would read as arrows or Delete.
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            const bool digit = c >= '0' && c <= '9';
            // Clearing bit 32 turns 'a' (97) into 65, the key code of A, while the text keeps its
            // case. A full stop is sent with code 0 because its character code, 46, is also the
            // Delete key.
            Key(letter ? (c & ~32) : digit ? c : (c == ' ' ? 32 : 0), s);
        }
    }

    // Members are destroyed in reverse order, so graphics must stay declared after the recorder,
    // host and log that it refers to.
    RecordingBackend recorder;
    FakeWindowHost host;
    CallbackLog log;
    std::unique_ptr<IGraphics> graphics;
    TubrixGUIControl* editor = nullptr;
};

// Takes 0xRRGGBB and makes it opaque: 0xE29A37 becomes 226, 154, 55.
inline IColor Rgb(unsigned hex)
{
    return IColor(255, static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                  static_cast<int>(hex & 0xFF));
}

inline void ExpectRectNear(const IRECT& actual, const IRECT& expected, float tolerance = 0.01f)
{
    EXPECT_NEAR(actual.L, expected.L, tolerance);
    EXPECT_NEAR(actual.T, expected.T, tolerance);
    EXPECT_NEAR(actual.R, expected.R, tolerance);
    EXPECT_NEAR(actual.B, expected.B, tolerance);
}

// Resets the process-wide theme around a test.
struct LightThemeGuard
{
    // Resetting on both sides protects this test from an earlier dark one and later tests from
    // this one, even when a failed ASSERT returns early.
    LightThemeGuard() { ApplyTheme(false); }
    ~LightThemeGuard() { ApplyTheme(false); }
};

// GoogleTest finds this by the argument's type and prints readable values in failure messages.
inline std::ostream& operator<<(std::ostream& os, const IColor& c)
{
    return os << "IColor(" << c.A << "," << c.R << "," << c.G << "," << c.B << ")";
}

inline std::ostream& operator<<(std::ostream& os, const IRECT& r)
{
    return os << "IRECT(" << r.L << "," << r.T << "," << r.R << "," << r.B << ")";
}
