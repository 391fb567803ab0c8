// The list of player controls (PLAY page, EDIT preview): drawing one row per visible control with its
// MIDI badge, name and value widget, the scrollbar, and the operations that turn a pointer position or a
// value into a stored player-control value or a scroll position.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor/editor_text_styles.h"
#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"
#include "editor/user_control_list_text.h"

namespace
{
constexpr IColor kBadgeColour(255, 123, 140, 156);

// Takes the smaller of the two ratios to the 1392 by 783 reference size, so scaled parts fit in
// both directions: 696 by 783 gives 0.5. The floor of 0.1 keeps text sizes and margins above zero
// in a tiny window.
float EditorScale(const IRECT& r)
{
    return std::max(0.1f, std::min(r.W() / 1392.f, r.H() / 783.f));
}

// Only parts with room are drawn: a narrow row (the EDIT preview at a small window) leaves its value
// widget or text column with no width, and such parts have nothing to show.
bool HasArea(const IRECT& r)
{
    return r.W() > 0.f && r.H() > 0.f;
}

float Measure(IGraphics& g, const IText& style, const std::string& text)
{
    IRECT bounds;
    return g.MeasureText(style, text.c_str(), bounds);
}

// Uses fmax and fmin instead of std::clamp because they drop a NaN operand: a NaN value comes out
// as lo, which keeps it out of stored values and bar widths.
double Clamp(double v, double lo, double hi)
{
    return std::fmin(std::fmax(v, lo), hi);
}

// The value a control takes from v: a whole number within its range.
double LimitedValue(const UserControl& control, double v)
{
    // Rounding comes before limiting, and halves go away from zero, so 49.5 becomes 50 and 100.4
    // becomes 100.
    const double r = std::round(v);
    // Switch positions are stored from zero, so with three positions a value of 7 becomes 2. A
    // count below one leaves 0 as the sole value.
    if (control.kind == UserControlKind::Switch)
        return Clamp(r, 0.0, static_cast<double>(std::max(control.positionCount, 1) - 1));
    return Clamp(r, 0.0, 100.0);
}

void DrawSwitchCells(IGraphics& g, const IRECT& value, const UserControl& control, double v, const IText& cellText)
{
    // At least one cell, so the width division below cannot divide by zero.
    const int n = std::clamp(control.positionCount, 1, kMaxSwitchPositions);
    const float cellW = value.W() / static_cast<float>(n);
    // Converting NaN or infinity to int is undefined, so such a value becomes -1, which matches no
    // cell and highlights nothing.
    const int current = std::isfinite(v) ? static_cast<int>(v) : -1;
    // Names are used only when there is exactly one per cell; otherwise cells are numbered from 1,
    // although the stored value starts at 0.
    const bool named = control.positionNames.size() == static_cast<std::size_t>(n);
    char number[16];
    for (int k = 0; k < n; ++k)
    {
        // Each right edge uses the same formula as the next cell's left edge, so neighbours meet
        // without gaps.
        const IRECT cell(value.L + cellW * static_cast<float>(k), value.T, value.L + cellW * static_cast<float>(k + 1),
                         value.B);
        if (k == current)
            g.FillRect(ThemePalette.accent, cell);
        g.DrawRect(ThemePalette.border, cell, nullptr, 0.8f);
        std::string label;
        if (named)
            label = control.positionNames[static_cast<std::size_t>(k)];
        else
        {
            std::snprintf(number, sizeof(number), "%d", k + 1);
            label = number;
        }
        // A label that does not fit its cell would spill over its neighbours' labels.
        if (Measure(g, cellText, label) <= cell.W())
            g.DrawText(cellText, label.c_str(), cell);
    }
}
} // namespace

// Lays out the rows that fit, starting at firstRow, and caches their rectangles for the pointer
// methods below. The row lists are only appended to here, so they must be empty on entry:
// ScrollUserControlsTo takes their length as the number of rows shown.
void TubrixGUIControl::DrawUserControls(IGraphics& g, const IRECT& listRect, const IText& nameStyle,
                                        float minRowHeight, float maxRowHeight, float rowGap)
{
    UserControlList& list = userControlList;
    list.listRect = listRect;
    // Cleared before the early return, so a list with nothing to scroll leaves no old scrollbar
    // behind to be hit.
    list.scrollbarRect = IRECT();
    list.thumbRect = IRECT();

    const int n = static_cast<int>(userControlScript.controls.size());
    const float h = listRect.B - listRect.T;
    if (!userControlScript.error.empty() || n < 1 || !(h > 0.f))
        return;

    const float scale = EditorScale(GetRECT());
    // std::clamp requires its lower bound not to exceed the upper one, so a maximum below the
    // minimum is raised to it.
    const float maxH = std::max(maxRowHeight, minRowHeight);
    // Shares the height left after the gaps: 300 high with five controls and gaps of 5 gives (300
    // - 20) / 5 = 56, before the limits apply.
    const float rowH = std::clamp((h - static_cast<float>(std::max(0, n - 1)) * rowGap) / static_cast<float>(n),
                                  minRowHeight, maxH);
    const float pitch = rowH + rowGap;
    // The last row needs no gap after it, hence the extra rowGap: height 300, rows of 40 and gaps
    // of 5 give 305 / 45, so 6 rows. One row is drawn even if the area is too short for it.
    const int visible = std::max(1, static_cast<int>((h + rowGap) / pitch));
    const int maxFirst = std::max(0, n - visible);
    // The control count or the window size may have changed since the last scroll, so the stored
    // position is limited again before use.
    list.firstRow = std::clamp(list.firstRow, 0, maxFirst);
    const int last = std::min(n, list.firstRow + visible);

    float rowsR = listRect.R;
    if (maxFirst >= 1)
    {
        const float barW = std::max(24.f, 24.f * scale);
        rowsR = listRect.R - barW;
        const IRECT track(rowsR + 8.f * scale, listRect.T, listRect.R, listRect.B);
        // The thumb takes the visible share of the track: 6 of 20 rows on a track of 300 gives 90.
        // The minimum keeps it large enough to grab in a long list.
        const float thumbH = std::max(static_cast<float>(visible) * track.H() / static_cast<float>(n), 20.f * scale);
        const float freeH = std::max(0.f, track.H() - thumbH);
        // At the last scroll position the thumb ends at the bottom of the track.
        // ScrollUserControlsTo inverts this mapping, so the two must change together.
        const float thumbTop =
            track.T + static_cast<float>(list.firstRow) / static_cast<float>(maxFirst) * freeH;
        const IRECT thumb(track.L + 2.f * scale, thumbTop, track.R - 2.f * scale, thumbTop + thumbH);
        list.scrollbarRect = track;
        list.thumbRect = thumb;
        g.FillRect(ThemePalette.panel, track);
        g.DrawRect(ThemePalette.border, track, nullptr, 1.f);
        if (HasArea(thumb))
            g.FillRect(ThemePalette.secondaryText, thumb);
    }

    const IText badgeText = MakeEditorText(kRegularFontName, 9.f * scale, kWhiteColour, EAlign::Center,
                                           EVAlign::Middle);
    const IText valueText = MakeEditorText(kRegularFontName, 12.f * scale, ThemePalette.text, EAlign::Center,
                                           EVAlign::Middle);
    char buffer[64];

    for (int i = list.firstRow; i < last; ++i)
    {
        const UserControl& control = userControlScript.controls[static_cast<std::size_t>(i)];
        const int slot = i - list.firstRow;
        const float top = listRect.T + static_cast<float>(slot) * pitch;
        const IRECT row(listRect.L, top, rowsR, top + rowH);
        const float midY = 0.5f * (row.T + row.B);
        g.FillRect(ThemePalette.panel, row);
        g.DrawRect(ThemePalette.border, row, nullptr, 1.f);

        const float nameW = row.W() * (control.hasMidiCc ? 0.44f : 0.33f);
        float nameRight = row.L + nameW;
        if (control.hasMidiCc)
        {
            std::snprintf(buffer, sizeof(buffer), "MIDI CC %d", static_cast<int>(control.midiCc));
            // The badge is limited to just under half of the name column, so some width remains
            // for the name.
            const float badgeW = std::min(Measure(g, badgeText, buffer) + 8.f * scale, 0.48f * nameW);
            const IRECT badge(row.L + nameW - badgeW - 5.f * scale, midY - 7.f * scale, row.L + nameW - 5.f * scale,
                              midY + 7.f * scale);
            if (HasArea(badge))
            {
                g.FillRect(kBadgeColour, badge);
                g.DrawText(badgeText, buffer, badge);
            }
            nameRight = badge.L - 4.f * scale;
        }

        const IRECT nameRect(row.L + 10.f * scale, row.T + 3.f * scale, nameRight, row.B - 3.f * scale);
        if (HasArea(nameRect))
        {
            const std::string shown = ShortenNameToWidth(
                control.name, nameRect.W(), [&](const std::string& s) { return Measure(g, nameStyle, s); });
            g.DrawText(nameStyle, shown.c_str(), nameRect);
        }

        const float a = std::min(0.28f * rowH, 7.f * scale);
        const IRECT value(row.L + nameW + 7.f * scale, midY - a, row.R - 52.f * scale, midY + a);
        const IRECT valueTextRect(value.R + 3.f * scale, row.T + 2.f * scale, row.R - 3.f * scale, row.B - 2.f * scale);
        // A control without a stored value is drawn as 0 instead of reading past the end of the
        // vector.
        const double v = static_cast<std::size_t>(i) < playerControlValues.size()
                             ? playerControlValues[static_cast<std::size_t>(i)]
                             : 0.0;
        if (HasArea(value))
        {
            g.FillRect(ThemePalette.windowBackground, value);
            if (control.kind == UserControlKind::Switch)
            {
                DrawSwitchCells(g, value, control, v, valueText);
            }
            else
            {
                const IRECT bar(value.L, value.T, value.L + value.W() * static_cast<float>(Clamp(v, 0.0, 100.0)) / 100.f,
                                value.B);
                if (HasArea(bar))
                    g.FillRect(ThemePalette.accent, bar);
                g.DrawRect(ThemePalette.border, value, nullptr, 1.f);
            }
        }
        if (HasArea(valueTextRect))
        {
            if (control.kind == UserControlKind::Switch)
                g.DrawText(valueText, "SW", valueTextRect);
            else
            {
                std::snprintf(buffer, sizeof(buffer), "%3.0f", v);
                g.DrawText(valueText, buffer, valueTextRect);
            }
        }

        // The three lists run in parallel and get an entry even when the value widget was too
        // narrow to draw, so one row index fits them all.
        list.rowRects.push_back(row);
        list.valueRects.push_back(value);
        list.controlIndices.push_back(i);
    }
}

void TubrixGUIControl::ScrollUserControlsTo(float thumbTop)
{
    UserControlList& list = userControlList;
    const IRECT& track = list.scrollbarRect;
    const IRECT& thumb = list.thumbRect;
    // The divisor is at least 1, which covers a thumb as tall as its track and a missing
    // scrollbar.
    const float t = std::clamp((thumbTop - track.T) / std::max(1.f, track.H() - thumb.H()), 0.f, 1.f);
    const int n = static_cast<int>(userControlScript.controls.size());
    const int drawn = static_cast<int>(list.rowRects.size());
    // Uses the row count of the last drawing: 20 controls with 6 drawn give 14, so a thumb halfway
    // down selects row 7.
    const int maxFirst = std::max(0, n - std::max(1, drawn));
    const int first = static_cast<int>(std::lround(static_cast<double>(maxFirst) * static_cast<double>(t)));
    if (first != list.firstRow)
    {
        list.firstRow = first;
        SetDirty(false);
    }
}

// Here row counts from the first visible row, not from the first control: with firstRow at 7, row
// 2 is control 9.
void TubrixGUIControl::SetUserControlFromPosition(int row, float x)
{
    const UserControlList& list = userControlList;
    if (row < 0 || static_cast<std::size_t>(row) >= list.valueRects.size() ||
        static_cast<std::size_t>(row) >= list.controlIndices.size())
        return;
    const int c = list.controlIndices[static_cast<std::size_t>(row)];
    const IRECT& value = list.valueRects[static_cast<std::size_t>(row)];
    if (c < 0 || static_cast<std::size_t>(c) >= userControlScript.controls.size() || !(value.W() > 0.f))
        return;
    // A drag past either end of the widget holds the end value.
    const double t = std::clamp(static_cast<double>((x - value.L) / value.W()), 0.0, 1.0);
    const UserControl& control = userControlScript.controls[static_cast<std::size_t>(c)];
    double v = 0.0;
    if (control.kind == UserControlKind::Switch)
    {
        const int n = control.positionCount;
        // Each position gets an equal share of the width: with three, t = 0.4 gives floor(1.2) =
        // 1. At t = 1 the product is 3, so it is limited to 2.
        v = n < 2 ? 0.0 : std::min(std::floor(static_cast<double>(n) * t), static_cast<double>(n - 1));
    }
    else
    {
        v = std::round(100.0 * t);
    }
    SetPlayerControlValue(c, v);
}

void TubrixGUIControl::SetPlayerControlValue(int control, double value)
{
    if (control < 0 || static_cast<std::size_t>(control) >= playerControlValues.size() ||
        static_cast<std::size_t>(control) >= userControlScript.controls.size())
        return;
    const auto c = static_cast<std::size_t>(control);
    const double v = LimitedValue(userControlScript.controls[c], value);
    // Compared after rounding, so a drag that stays within one step neither reports nor repaints.
    if (v == playerControlValues[c])
        return;
    // Stored before the callback and the recomputation, so both run with the new value in place.
    // Without a callback the edit still takes effect in the editor.
    playerControlValues[c] = v;
    if (callbacks.setPlayerControlValue)
        callbacks.setPlayerControlValue(control, v);
    RecomputeEffectiveValues();
    SetDirty(false);
}
