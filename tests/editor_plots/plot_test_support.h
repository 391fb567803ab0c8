/*
 * Sets up a drawing surface whose calls are recorded instead of shown, so that tests can ask what
 * was painted. PlotFixture attaches the recorder, a hidden editor and a visible ProbeControl;
 * Paint hands the probe a function, clears the recorder and draws one frame. Tests then read that
 * frame through Of, Texts, HasText or YLabels. The remaining helpers build colours, check
 * coordinates, reset the theme and print values in failure messages.
 */
#pragma once
// A recording drawing context with an editor control in it, for the plot and EDIT page tests: the
// editor's own draw is hidden, and a probe control paints whatever part the test asks for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "editor/gui_control_factory.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"
#include "platform/graphics/igraphics.h"
#include "platform/graphics/recording_backend.h"

using Op = RecordingBackend::Op;
using Call = RecordingBackend::Call;

class ProbeControl : public IControl
{
public:
    explicit ProbeControl(const IRECT& bounds) : IControl(bounds) {}
    void Draw(IGraphics& g) override
    {
        // An empty std::function throws when called, and the probe has none until the first Paint.
        if (paint)
            paint(g);
    }
    std::function<void(IGraphics&)> paint;
};

struct PlotFixture
{
    explicit PlotFixture(int width = 1392, int height = 783) : graphics(std::make_unique<IGraphics>(width, height))
    {
        graphics->AttachBackend(&recorder);
        const IRECT bounds(0.f, 0.f, static_cast<float>(width), static_cast<float>(height));
        EditorStartValues values;
        values.playerView = false;
        // The editor's unique_ptr is released and the probe is made with a bare new. The fixture
        // never deletes either, and its two pointers are only for access.
        editor = MakeTubrixGUIControl(bounds, EditorCallbacks{}, values).release();
        graphics->AttachControl(editor);
        editor->Hide(true);
        probe = new ProbeControl(bounds);
        graphics->AttachControl(probe);
    }
    ~PlotFixture()
    {
        // The controls go first and the recorder is detached last, while both it and the graphics
        // still exist.
        graphics->RemoveAllControls();
        graphics->AttachBackend(nullptr);
    }

    void Paint(std::function<void(IGraphics&)> paint)
    {
        // The function stays in the probe after Paint returns, so whatever it captures by
        // reference must outlive any later draw.
        probe->paint = std::move(paint);
        // Cleared just before the draw, so queries see this frame only.
        recorder.Clear();
        graphics->Draw();
    }

    std::vector<Call> Of(Op op) const { return recorder.CallsOf(op); }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const Call& c : recorder.CallsOf(Op::Text))
            out.push_back(c.text.text);
        return out;
    }

    bool HasText(const std::string& s) const { return !recorder.TextCalls(s).empty(); }

    // Declared before graphics, so it is destroyed after it: members go in reverse order.
    RecordingBackend recorder;
    std::unique_ptr<IGraphics> graphics;
    TubrixGUIControl* editor = nullptr;
    ProbeControl* probe = nullptr;
};

// The plot area the plot tests draw into.
inline const IRECT kArea(735.f, 125.f, 1370.f, 383.f);

// The labels left of the plot area (the y ticks), top to bottom.
inline std::vector<std::string> YLabels(const PlotFixture& f)
{
    std::vector<Call> texts;
    for (const Call& t : f.Of(Op::Text))
    {
        // A label counts when its box ends at or before x = 735 and starts no higher than y = 115.
        // The 10 units of slack admit a top label whose box begins above the plot area.
        if (t.text.box.R <= kArea.L && t.text.box.T >= kArea.T - 10.f)
            texts.push_back(t);
    }
    // Sorted by position, so the result does not depend on the order of drawing.
    std::sort(texts.begin(), texts.end(), [](const Call& a, const Call& b) { return a.text.box.T < b.text.box.T; });
    std::vector<std::string> out;
    for (const Call& t : texts)
        out.push_back(t.text.text);
    return out;
}

inline IColor Rgb(unsigned hex)
{
    // 0x336699 gives red 51, green 102 and blue 153, fully opaque. Bits above the lowest 24 are
    // ignored.
    return IColor(255, static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF),
                  static_cast<int>(hex & 0xFF));
}

inline bool AllFinite(const Call& c)
{
    // The end points are checked as well as the path, so a call with an empty path is still
    // tested.
    for (const PathCommand& p : c.path)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    }
    return std::isfinite(c.x1) && std::isfinite(c.y1) && std::isfinite(c.x2) && std::isfinite(c.y2);
}

// Puts the process-wide theme back to light around a test.
struct LightTheme
{
    LightTheme() { ApplyTheme(false); }
    // Runs even when a failed assertion leaves the test early, so a dark theme cannot leak into
    // the next test.
    ~LightTheme() { ApplyTheme(false); }
};

inline std::ostream& operator<<(std::ostream& os, const IColor& c)
{
    // googletest uses this operator to print a colour when a comparison fails, instead of its raw
    // bytes.
    return os << "IColor(" << c.A << "," << c.R << "," << c.G << "," << c.B << ")";
}

inline std::ostream& operator<<(std::ostream& os, const IRECT& r)
{
    return os << "IRECT(" << r.L << "," << r.T << "," << r.R << "," << r.B << ")";
}
