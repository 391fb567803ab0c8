/*
 * Measures and trims text, and paints the buttons, tabs, arrows, switches and panels of the
 * editor. The routines keep no state of their own: geometry and text style come in as arguments,
 * while theme colours are read at each call, so a theme change shows at the next redraw. Each
 * shape is painted back to front, fill first, then border, then label. The three switches share
 * one body routine and differ in the direction the knob moves and in what is drawn over it.
 */
#include "editor/drawing_primitives.h"

#include <algorithm>
#include <cmath>

#include "editor/theme_palette.h"
#include "editor/utf8_text.h"

float MeasureTextWidth(IGraphics& g, const IText& style, const std::string& text)
{
    // Trailing spaces are counted apart and the rest is measured alone, so the width does not
    // depend on how MeasureText treats spaces at the end. Text made of spaces alone leaves an
    // empty body, which counts as 0 before the spaces are added.
    std::size_t n = 0;
    while (n < text.size() && text[text.size() - 1 - n] == ' ')
        ++n;
    const std::string body = text.substr(0, text.size() - n);
    IRECT box;
    float w = body.empty() ? 0.f : g.MeasureText(style, body.c_str(), box);
    if (n > 0)
    {
        // One space's width is the difference between "M M" and "MM". If these measure 25 and 20,
        // two trailing spaces add 10.
        const float spaced = g.MeasureText(style, "M M", box);
        const float packed = g.MeasureText(style, "MM", box);
        w += static_cast<float>(n) * (spaced - packed);
    }
    return w;
}

std::string FitTextToWidth(IGraphics& g, const IText& style, const std::string& text, std::uint64_t caret,
                           float maxWidth, std::uint64_t& start, float& caretX)
{
    const std::uint64_t size = text.size();
    // A caret past the end is held to the end. Both walks below start here, so the caret has to
    // stand on a character boundary.
    const std::uint64_t c = std::min<std::uint64_t>(caret, size);
    std::uint64_t from = c;
    std::uint64_t to = c;

    auto width = [&](std::uint64_t a, std::uint64_t b) { return MeasureTextWidth(g, style, text.substr(a, b - a)); };

    // Grows the part to the left first, one whole character per step, which gives the text before
    // the caret its priority. With characters 10 wide, maxWidth 35 and the caret at 4 in "abcdef",
    // it stops at "bcd", start 1 and caretX 30, with no room left for "e".
    while (from > 0)
    {
        std::uint64_t p = from - 1;
        while (p > 0 && editor_utf8::IsContinuation(static_cast<unsigned char>(text[p])))
            --p;
        if (width(p, c) > maxWidth)
            break;
        from = p;
    }
    // The room left over goes to the text after the caret. The width is taken from the new start,
    // so both sides together stay within maxWidth. If not even one character fits, the result is
    // empty and caretX is 0.
    while (to < size)
    {
        std::uint64_t q = to + 1;
        while (q < size && editor_utf8::IsContinuation(static_cast<unsigned char>(text[q])))
            ++q;
        if (width(from, q) > maxWidth)
            break;
        to = q;
    }
    start = from;
    caretX = width(from, c);
    return text.substr(from, to - from);
}

void DrawButton(const ButtonContext& context, IRECT& hitRect, const IRECT& rect, const char* label, bool enabled)
{
    // The rectangle is stored for a disabled button too, so a hit on it does not tell whether the
    // button is enabled.
    hitRect = rect;
    IGraphics& g = *context.g;
    g.FillRect(enabled ? ThemePalette.panel : ThemePalette.windowBackground, rect);
    g.DrawRect(ThemePalette.border, rect, nullptr, context.thickness);
    const IColor colour = enabled ? ThemePalette.text : ThemePalette.secondaryText;
    g.DrawText(context.style.WithFGColor(colour), label, rect);
}

void DrawAccentButton(IGraphics& g, const IRECT& rect, const char* label, const IText& style)
{
    g.FillRect(ThemePalette.accent, rect);
    g.DrawText(style.WithFGColor(ThemePalette.text), label, rect);
}

void DrawStageTab(IGraphics& g, const IRECT& rect, const char* label, bool selected, const IText& style,
                  bool struckThrough, const IColor* selectedFill, const IColor* unselectedFill,
                  const IColor* labelColour)
{
    const IColor fill = selected ? (selectedFill ? *selectedFill : ThemePalette.accent.Color())
                                 : (unselectedFill ? *unselectedFill : ThemePalette.panel.Color());
    g.FillRect(fill, rect);
    g.DrawRect(ThemePalette.border, rect, nullptr, 1.f);

    IText labelStyle = style;
    // labelColour matters for a selected tab alone; an unselected one keeps the colour of style. A
    // custom selected fill without a label colour gets white text instead of the theme's text
    // colour.
    if (selected)
        labelStyle.mFGColor = labelColour ? *labelColour : (selectedFill ? kWhiteColour : ThemePalette.text.Color());
    g.DrawText(labelStyle, label, rect);

    if (struckThrough)
    {
        IRECT box;
        const float labelWidth = g.MeasureText(style, label, box);
        // The strike is as long as the label but stays at least 4 units inside each edge of the
        // tab, and is centred like the rectangle. It is drawn in the colour of style, not in the
        // selected label's colour.
        const float length = std::min(rect.W() - 8.f, labelWidth);
        const float cx = rect.MW();
        const float cy = rect.MH();
        g.DrawLine(style.mFGColor, cx - 0.5f * length, cy, cx + 0.5f * length, cy, nullptr, 1.1f);
    }
}

void DrawChainArrow(const ArrowContext& a, float gridFrom, float gridTo)
{
    IGraphics& g = *a.g;
    const float xa = a.left + gridFrom * a.u;
    // The tip stops one column and 0.35 of a head before gridTo, and the shaft starts one column
    // after gridFrom. With left 0, u 10 and h 4, an arrow from 2 to 8 runs from 30 to 68.6, and
    // its head strokes begin at 64.6.
    const float xb = a.left + gridTo * a.u - a.u - 0.35f * a.h;
    const IColor c = ThemePalette.border;
    g.DrawLine(c, xa + a.u, a.y, xb, a.y, nullptr, a.thickness);
    g.DrawLine(c, xb - a.h, a.y - a.h, xb, a.y, nullptr, a.thickness);
    g.DrawLine(c, xb - a.h, a.y + a.h, xb, a.y, nullptr, a.thickness);
}

namespace
{
// The frame and sliding knob every two-position switch shares; returns the knob height.
float DrawSwitchBody(IGraphics& g, const IRECT& s, float knobOffset, float thickness)
{
    g.FillRect(ThemePalette.panel, s);
    g.DrawRect(ThemePalette.border, s, nullptr, thickness);
    // A margin of 1.5 at top and bottom leaves two equal knob places. For a switch 23 high, h is
    // 10 and the knob starts at 1.5 for offset 0 or at 11.5 for offset 1.
    const float h = (s.B - s.T - 3.f) / 2.f;
    const float top = s.T + 1.5f + h * knobOffset;
    g.FillRect(kHighlightColour, IRECT(s.L + 1.5f, top, s.R - 1.5f, top + h));
    return h;
}

float Clamp01(float p)
{
    // A NaN position becomes 0 here, as fmax returns its other operand.
    return std::fmin(std::fmax(p, 0.f), 1.f);
}

void DrawSwitchLabels(IGraphics& g, const IRECT& s, const char* upper, const char* lower, bool upperActive,
                      const IText& style)
{
    const float mid = (s.T + s.B) / 2.f;
    const IColor on = ThemePalette.text;
    const IColor off = ThemePalette.secondaryText;
    g.DrawText(style.WithFGColor(upperActive ? on : off), upper, IRECT(s.L + 1.f, s.T, s.R - 1.f, mid));
    g.DrawText(style.WithFGColor(upperActive ? off : on), lower, IRECT(s.L + 1.f, mid, s.R - 1.f, s.B));
}
} // namespace

void DrawPageSwitch(IGraphics& g, const IRECT& rect, bool playerView, float position, const IText& style,
                    float thickness)
{
    // Position 0 puts the knob on PLAY and 1 on EDIT. The lit label follows playerView instead, so
    // it does not wait for the knob to arrive.
    DrawSwitchBody(g, rect, Clamp01(position), thickness);
    DrawSwitchLabels(g, rect, "PLAY", "EDIT", playerView, style);
}

void DrawPowerSwitch(IGraphics& g, const IRECT& rect, bool amplifierOn, float position, const IText& style,
                     float thickness)
{
    // Inverted against the page switch: position 1 is the upper place, ON.
    DrawSwitchBody(g, rect, 1.f - Clamp01(position), thickness);
    DrawSwitchLabels(g, rect, "ON", "OFF", amplifierOn, style);
}

void DrawThemeSwitch(IGraphics& g, const IRECT& rect, float position, float thickness)
{
    const float h = DrawSwitchBody(g, rect, Clamp01(position), thickness);
    // The icons grow with the switch: at the reference size it is 33.7 wide, so s is 0.7 there.
    const float s = (rect.R - rect.L) / 48.f;
    const float cx = (rect.L + rect.R) / 2.f;
    // The icons sit at the centres of the two knob places: half a knob height below the margin for
    // the sun, one and a half for the moon.
    const float sunY = rect.T + 1.5f + h / 2.f;
    const float moonY = rect.T + 1.5f + 1.5f * h;

    const IColor sun = darkTheme ? ThemePalette.secondaryText : ThemePalette.text;
    g.FillCircle(sun, cx, sunY, 4.2f * s);
    // Eight rays, one every 45 degrees (pi/4), run from radius 6.2 to 8.5 and leave a gap around
    // the disc of radius 4.2.
    for (int i = 0; i < 8; ++i)
    {
        const float a = static_cast<float>(i) * 0.78539816f;
        const float ca = std::cos(a);
        const float sa = std::sin(a);
        g.DrawLine(sun, cx + 6.2f * s * ca, sunY + 6.2f * s * sa, cx + 8.5f * s * ca, sunY + 8.5f * s * sa, nullptr,
                   1.3f * s);
    }

    const IColor moon = darkTheme ? ThemePalette.text : ThemePalette.secondaryText;
    g.FillCircle(moon, cx, moonY, 7.f * s);
    // The crescent is a full disc partly painted over by a smaller one, shifted up and to the
    // right. The covering colour has to match what lies behind the moon: the knob's highlight in
    // the dark theme, the panel in the light one.
    const IColor cut = darkTheme ? kHighlightColour : ThemePalette.panel.Color();
    g.FillCircle(cut, cx + 3.5f * s, moonY - 2.5f * s, 7.f * s * 0.88f);
}

void DrawTitledPanel(IGraphics& g, const IRECT& r, const char* title, const IText& style, float scale)
{
    const float s = scale;
    g.FillRect(ThemePalette.panel, r);
    g.DrawRect(ThemePalette.border, r, nullptr, 1.f);
    // The title's band ends at 27 scaled units, above the rule at 31; content below the title has
    // to start under that rule.
    g.DrawText(style, title, IRECT(r.L + 8.f * s, r.T + 5.f * s, r.R - 6.f * s, r.T + 27.f * s));
    g.DrawLine(ThemePalette.border, r.L + 7.f * s, r.T + 31.f * s, r.R - 7.f * s, r.T + 31.f * s, nullptr, 0.8f);
}

void DrawSideLabelledPanel(IGraphics& g, const IRECT& r, const char* title, const IText& style, float labelStripWidth,
                           float scale)
{
    const float s = scale;
    g.FillRect(ThemePalette.panel, r);
    g.DrawRect(ThemePalette.border, r, nullptr, 1.f);
    // The title is turned to run along the left strip. labelStripWidth arrives already scaled,
    // unlike the insets here, so it must not be multiplied by s again.
    g.DrawText(style.WithAngle(270.f), title,
               IRECT(r.L + 2.f * s, r.T + 4.f * s, r.L + labelStripWidth - 2.f * s, r.B - 4.f * s));
}
