// Mouse input of the editor: the press dispatch over the rectangles the last draw cached, the drags a
// press starts, the wheel, and the cursor over the clickable areas.

#include <algorithm>
#include <cmath>

#include "editor/theme_palette.h"
#include "editor/tubrix_gui_control.h"

namespace
{
// The maker's web site, opened by a click on the logo; the same address the plug-in reports to hosts.
constexpr const char* kMakerWebAddress = "https://www.tubrix.example";

bool Hit(const IRECT& r, float x, float y)
{
    return r.Contains(x, y);
}

float Middle(const IRECT& r)
{
    return 0.5f * (r.T + r.B);
}

// The number field under the point: 0 input trim, 1 output trim, 2 + k bypass gain k (EDIT only), or -1.
int NumberFieldAt(const TubrixGUIControl& c, float x, float y)
{
    if (Hit(c.hitRects.inputTrimRect, x, y))
        return 0;
    if (Hit(c.hitRects.outputTrimRect, x, y))
        return 1;
    if (!c.playerView)
        for (int k = 0; k < 6; ++k)
            if (Hit(c.hitRects.bypassGainRects[static_cast<std::size_t>(k)], x, y))
                return 2 + k;
    return -1;
}

void UnfocusTextFields(TubrixGUIControl& c)
{
    c.designNameField.focused = false;
    c.designDescriptionField.focused = false;
}

void UnfocusScript(TubrixGUIControl& c)
{
    c.scriptEditor.focused = false;
    c.scriptEditor.allSelected = false;
}

// A press inside one of the two text fields (EDIT): it takes the focus with the caret at its end.
void FocusTextField(TubrixGUIControl& c, TextField& field, TextField& other)
{
    field.caret = field.text.size();
    field.focused = true;
    other.focused = false;
    UnfocusScript(c);
    c.SetDirty(false);
}

void InvalidatePlots(TubrixGUIControl& c, std::initializer_list<PlotId> plots)
{
    for (const PlotId p : plots)
        c.InvalidatePlotLayer(p);
}

// With a rectangle from 100 to 300, x = 150 gives 25. The result is not clamped: a drag beyond
// either end gives less than 0 or more than 100. The width must not be zero, which OnMouseDrag
// tests before it calls this.
float SliderPercent(const IRECT& r, float x)
{
    return 100.f * (x - r.L) / (r.R - r.L);
}

// The DNA index a slider row addresses: preamp rows always mean the selected stage. -1 when none.
int DnaIndexOfRow(const TubrixGUIControl& c, int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= c.hitRects.dnaSliderIndices.size())
        return -1;
    int i = c.hitRects.dnaSliderIndices[static_cast<std::size_t>(row)];
    // Indices 0..43 are four stages of 11 entries. A row listed as 14 has offset 3, and with stage
    // 2 selected it becomes 3 + 22 = 25. Indices 44..72 do not depend on the stage.
    if (i >= 0 && i < 44)
        i = (i % 11) + 11 * c.selectedStage;
    return (i >= 0 && i <= 72) ? i : -1;
}

// Steps 25 onwards of a press: user-control rows, OVER SAMPLE, and the EDIT page's own widgets.
void PressRowsAndEditWidgets(TubrixGUIControl& c, float x, float y, const IMouseMod& mod)
{
    // The first area that contains the point takes the press and ends the function, so the order
    // of the tests decides where areas overlap. The rows and the oversampling box answer in both
    // views, the widgets after the playerView test only in EDIT.
    UserControlList& list = c.userControlList;
    for (std::size_t row = 0; row < list.rowRects.size() && row < list.valueRects.size(); ++row)
    {
        // The point must lie in the value part of the row as well; a press elsewhere on the row
        // goes on to the later tests.
        if (!Hit(list.rowRects[row], x, y) || !Hit(list.valueRects[row], x, y))
            continue;
        const int control = row < list.controlIndices.size() ? list.controlIndices[row] : -1;
        if (!mod.R)
        {
            // The drag remembers the control and not the row, so OnMouseDrag can find the row
            // again if the list has moved. A control of -1 starts no drag.
            c.userControlDragControl = control;
            c.SetUserControlFromPosition(static_cast<int>(row), x);
        }
        else if (control >= 0 && static_cast<std::size_t>(control) < c.userControlScript.controls.size() &&
                 c.userControlScript.controls[static_cast<std::size_t>(control)].kind == UserControlKind::Slider)
        {
            // Only sliders go back to 50 on a right press. For other kinds the press is used up
            // without a change.
            c.SetPlayerControlValue(control, 50.0);
        }
        return;
    }

    EditorHitRects& h = c.hitRects;
    if (Hit(h.oversamplingRect, x, y))
    {
        // The factor runs 1, 2, 4, 8 and back to 1; a value outside that series also goes to 1.
        switch (c.oversampling)
        {
        case 1: c.oversampling = 2; break;
        case 2: c.oversampling = 4; break;
        case 4: c.oversampling = 8; break;
        default: c.oversampling = 1; break;
        }
        if (c.callbacks.setOversampling)
            c.callbacks.setOversampling(c.oversampling);
        c.SetDirty(false);
        return;
    }
    if (c.playerView)
        return;

    // Left needs a position of at least 2 and right one of at most 3, so steps from within 1..4
    // stay there. Left excludes right, so one press can never do both.
    const bool toneLeft = Hit(h.toneLeftRect, x, y) && c.toneStackPosition >= 2;
    const bool toneRight = !toneLeft && Hit(h.toneRightRect, x, y) && c.toneStackPosition <= 3;
    if (toneLeft || toneRight)
    {
        c.toneStackPosition += toneLeft ? -1 : 1;
        if (c.callbacks.setToneStackPosition)
            c.callbacks.setToneStackPosition(c.toneStackPosition);
        c.SetDirty(false);
        return;
    }

    if (h.stageCurveTogglesShown)
        for (std::size_t k = 0; k < 4; ++k)
        {
            if (Hit(h.stageCurveToggleRects[EditorHitRects::kPreampLinToggles][k], x, y))
            {
                c.preampLinStageCurves[k] = !c.preampLinStageCurves[k];
                c.InvalidatePlotLayer(PlotId::PreampLinear);
                c.SetDirty(false);
                return;
            }
            if (Hit(h.stageCurveToggleRects[EditorHitRects::kPreampNonLinToggles][k], x, y))
            {
                c.preampNonLinStageCurves[k] = !c.preampNonLinStageCurves[k];
                c.InvalidatePlotLayer(PlotId::PreampNonLinear);
                c.SetDirty(false);
                return;
            }
        }

    for (int k = 0; k < 4; ++k)
        if (Hit(h.stripStageRects[static_cast<std::size_t>(k)], x, y))
        {
            // The selected stage also decides which entries the preamp slider rows address, see
            // DnaIndexOfRow, so later wheel steps on the same row reach another stage.
            c.selectedStage = k;
            InvalidatePlots(c, {PlotId::PreampLinear, PlotId::PreampNonLinear});
            c.SetDirty(false);
            return;
        }

    for (int k = 0; k < 6; ++k)
        if (Hit(h.sectionButtonRects[static_cast<std::size_t>(k)], x, y))
        {
            const auto s = static_cast<std::size_t>(k);
            // The new state is the opposite of the design's flag, not of the effective one, and
            // goes into both. If the two differed before the press, they agree after it. The
            // callback hears of the switch before the effective values are recomputed.
            const bool on = !c.designSections[s];
            c.designSections[s] = on;
            c.effectiveSections[s] = on;
            if (c.callbacks.setSectionEnabled)
                c.callbacks.setSectionEnabled(k, on);
            c.RecomputeEffectiveValues();
            c.SetDirty(false);
            return;
        }

    for (int k = 0; k < 4; ++k)
        if (Hit(h.stageTabRects[static_cast<std::size_t>(k)], x, y))
        {
            c.selectedStage = k;
            InvalidatePlots(c, {PlotId::PreampLinear, PlotId::PreampNonLinear});
            c.SetDirty(false);
            return;
        }

    for (std::size_t i = 0; i < h.dnaSliderRects.size(); ++i)
    {
        const IRECT& r = h.dnaSliderRects[i];
        if (!Hit(r, x, y))
            continue;
        const int row = static_cast<int>(i);
        c.dnaDragRow = row;
        if (mod.R)
        {
            // A right press sets the row to 50 and drops the drag again, so moving with the button
            // held does not pull the value away.
            c.SetDnaSliderValue(row, 50.0);
            c.dnaDragRow = -1;
        }
        else
        {
            const double t = std::clamp(static_cast<double>((x - r.L) / (r.R - r.L)), 0.0, 1.0);
            c.SetDnaSliderValue(row, 100.0 * t);
        }
        return;
    }

    for (std::size_t k = 0; k < h.knobSliderRects.size(); ++k)
    {
        const IRECT& r = h.knobSliderRects[k];
        if (!Hit(r, x, y))
            continue;
        // The row is kept for OnMouseDrag, which goes on setting the same knob even when the
        // pointer has left its rectangle. Unlike the rows above, a right press is handled like a
        // left one.
        c.knobDragRow = static_cast<int>(k);
        c.SetKnobValue(static_cast<int>(k), SliderPercent(r, x));
        return;
    }

    for (std::size_t p = 0; p < h.plotToggleRects.size(); ++p)
        if (Hit(h.plotToggleRects[p], x, y))
        {
            c.plotVisible[p] = !c.plotVisible[p];
            c.SetDirty(false);
            return;
        }
}
} // namespace

void TubrixGUIControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
    // The window reports the second press of a quick pair as a double click. Each press of the pair is a
    // click of its own here, or a switch flipped twice quickly would miss its second flip.
    SetDblAsSingleClick(true);

    // The areas are tried in a fixed order and the first one hit returns. What has to happen
    // before the buttons act, such as committing a number entry, therefore stands above them, and
    // the rows and EDIT widgets come last.
    EditorHitRects& h = hitRects;
    UserControlList& list = userControlList;

    if (Hit(h.logoRect, x, y))
    {
        if (IGraphics* ui = GetUI())
            ui->OpenURL(kMakerWebAddress);
        return;
    }

    if (Hit(list.scrollbarRect, x, y))
    {
        if (Hit(list.thumbRect, x, y))
        {
            // The offset keeps the grabbed point of the thumb under the pointer: a press 8 below
            // its top stores 8, and each drag then asks for a top at y - 8.
            list.grabOffset = y - list.thumbRect.T;
        }
        else
        {
            // A press on the track beside the thumb centres the thumb on the pointer at once; the
            // drag then goes on from its middle.
            list.grabOffset = 0.5f * list.thumbRect.H();
            ScrollUserControlsTo(y - list.grabOffset);
        }
        list.scrollDragging = true;
        return;
    }

    // A press anywhere but on the open number field commits the entry before the press itself
    // acts, so a button such as Save runs after the typed value has been applied. The logo and the
    // scrollbar have returned by now and leave the entry open. The field found here is used again
    // further down.
    const int field = NumberFieldAt(*this, x, y);
    if (numberEntry.field >= 0 && field != numberEntry.field)
        CommitNumberEntry();

    // A right press that hits neither the script nor a plot goes on through the tests below, where
    // user-control and DNA rows use it as a reset.
    if (mod.R && !playerView)
    {
        if (Hit(scriptEditor.areaRect, x, y))
        {
            ShowScriptMenu(x, y);
            return;
        }
        for (int p = 0; p < kPlotCount; ++p)
            if (Hit(h.plotRects[static_cast<std::size_t>(p)], x, y))
            {
                ShowPlotMenu(static_cast<PlotId>(p), x, y);
                return;
            }
    }

    if (!playerView)
    {
        if (Hit(h.dnaMenuButtonRects[0], x, y))
            return ShowPreampDnaMenu(x, y);
        if (Hit(h.dnaMenuButtonRects[1], x, y))
            return ShowToneStackDnaMenu(x, y);
        if (Hit(h.dnaMenuButtonRects[2], x, y))
            return ShowPowerAmpDnaMenu(x, y);
    }

    // Focus is dropped here, ahead of the switches and buttons, because those return early and
    // would otherwise leave a text field focused. A field under the pointer keeps its focus for
    // now and is dealt with further down.
    if (!Hit(designNameField.rect, x, y))
        designNameField.focused = false;
    if (!Hit(designDescriptionField.rect, x, y))
        designDescriptionField.focused = false;

    if (Hit(h.pageSwitchRect, x, y))
    {
        // The half that was pressed sets the view, the upper one PLAY and the lower one EDIT. It
        // is no toggle: pressing the half already in force keeps the view but still calls back.
        playerView = y < Middle(h.pageSwitchRect);
        if (playerView)
            UnfocusTextFields(*this);
        if (callbacks.setPlayerView)
            callbacks.setPlayerView(playerView);
        SetDirty(false);
        return;
    }
    if (Hit(h.themeSwitchRect, x, y))
    {
        ApplyTheme(y >= Middle(h.themeSwitchRect));
        // The cached plot layers were drawn with the previous palette, so all of them have to be
        // drawn again.
        for (int p = 0; p < kPlotCount; ++p)
            InvalidatePlotLayer(static_cast<PlotId>(p));
        if (callbacks.setPlayerView)
            callbacks.setPlayerView(playerView);
        SetDirty(false);
        return;
    }
    if (Hit(h.powerSwitchRect, x, y))
    {
        amplifierEnabled = y < Middle(h.powerSwitchRect);
        if (callbacks.setAmplifierEnabled)
            callbacks.setAmplifierEnabled(amplifierEnabled);
        SetDirty(false);
        return;
    }

    // Calling an empty std::function throws, so an action nobody has set is skipped.
    auto call = [](const EditorCallbacks::ActionFunction& f) {
        if (f)
            f();
    };
    if (Hit(h.openButtonRect, x, y))
        return call(callbacks.requestOpenDesign);
    if (Hit(h.presetNameRect, x, y))
        return ShowPresetsMenu(x, y);
    if (Hit(h.newButtonRect, x, y))
        return call(callbacks.requestNewDesign);
    if (Hit(h.saveButtonRect, x, y))
    {
        // With a factory preset active the press is used up and nothing is saved.
        if (!presetBrowser.activePresetFactory)
            call(callbacks.saveCurrentDesign);
        return;
    }
    if (Hit(h.saveAsButtonRect, x, y))
        return call(callbacks.saveDesignAs);
    if (Hit(h.previousPresetRect, x, y))
        return call(callbacks.stepToPreviousPreset);
    if (Hit(h.nextPresetRect, x, y))
        return call(callbacks.stepToNextPreset);
    if (Hit(h.presetCounterRect, x, y))
        return ShowPresetsMenu(x, y);
    if (Hit(h.factoryButtonRect, x, y))
        return call(callbacks.requestFactoryCollection);
    if (Hit(h.userButtonRect, x, y))
        return call(callbacks.requestUserCollection);

    if (Hit(designNameField.rect, x, y))
    {
        if (playerView)
            designNameField.focused = false;
        else
            FocusTextField(*this, designNameField, designDescriptionField);
        return;
    }
    if (Hit(designDescriptionField.rect, x, y))
    {
        if (playerView)
            designDescriptionField.focused = false;
        else
            FocusTextField(*this, designDescriptionField, designNameField);
        return;
    }

    if (field >= 0)
    {
        // Entry starts with an empty text, also when the field that is already open is pressed
        // again. Script and text fields give up their focus so that they do not compete with the
        // number for typing.
        numberEntry.field = field;
        numberEntry.text.clear();
        UnfocusTextFields(*this);
        UnfocusScript(*this);
        SetDirty(false);
        return;
    }

    if (!playerView && Hit(scriptEditor.areaRect, x, y))
    {
        PlaceScriptCaretAt(x, y);
        return;
    }

    UnfocusScript(*this);
    UnfocusTextFields(*this);
    PressRowsAndEditWidgets(*this, x, y, mod);
}

void TubrixGUIControl::OnMouseDrag(float x, float y, float, float, const IMouseMod&)
{
    UserControlList& list = userControlList;
    // The state left by the press decides what moves, not the place of the pointer, so a drag goes
    // on outside its widget. OnMouseUp clears this state.
    if (list.scrollDragging)
    {
        ScrollUserControlsTo(y - list.grabOffset);
        return;
    }
    if (userControlDragControl >= 0)
    {
        // The control is looked up among the rows as they are now. If it is not listed, the
        // movement changes nothing, but the drag stays alive.
        for (std::size_t row = 0; row < list.controlIndices.size(); ++row)
            if (list.controlIndices[row] == userControlDragControl)
            {
                if (row < list.valueRects.size())
                    SetUserControlFromPosition(static_cast<int>(row), x);
                break;
            }
        return;
    }
    if (playerView)
        return;
    if (dnaDragRow >= 0)
    {
        SetDnaFromPosition(dnaDragRow, x);
        return;
    }
    if (knobDragRow >= 0 && static_cast<std::size_t>(knobDragRow) < hitRects.knobSliderRects.size())
    {
        const IRECT& r = hitRects.knobSliderRects[static_cast<std::size_t>(knobDragRow)];
        if (r.R > r.L)
            SetKnobValue(knobDragRow, SliderPercent(r, x));
    }
}

void TubrixGUIControl::OnMouseUp(float, float, const IMouseMod&)
{
    // Any of the drags may have been running, so all are ended at once.
    dnaDragRow = -1;
    knobDragRow = -1;
    userControlDragControl = -1;
    userControlList.scrollDragging = false;
}

void TubrixGUIControl::OnMouseWheel(float x, float y, const IMouseMod& mod, float d)
{
    // A NaN step has to stop here: it fails the d > 0 tests below and would count as a downward
    // step, and elsewhere it would end up in the values.
    if (d == 0.f || !std::isfinite(d))
        return;
    const EditorHitRects& h = hitRects;
    if (Hit(h.inputTrimRect, x, y))
        return SetTrim(true, inputTrimDb + 0.5 * d);
    if (Hit(h.outputTrimRect, x, y))
        return SetTrim(false, outputTrimDb + 0.5 * d);

    if (!playerView && Hit(scriptEditor.areaRect, x, y))
    {
        // The layout has to come first, because the line height and line count are read right
        // after it.
        LayoutScriptLines();
        ScriptEditorState& s = scriptEditor;
        const int visible =
            s.lineHeight > 0.f ? std::max(static_cast<int>(std::floor(s.areaRect.H() / s.lineHeight)), 1) : 1;
        const int maxFirst = std::max(static_cast<int>(s.lines.size()) - visible, 0);
        s.firstLine = std::clamp(s.firstLine + (d > 0.f ? -3 : 3), 0, maxFirst);
        SetDirty(false);
        return;
    }

    UserControlList& list = userControlList;
    // Over a row the wheel is not for scrolling; in PLAY the last loop uses it to change the row's
    // value.
    const bool overRow = std::any_of(list.rowRects.begin(), list.rowRects.end(),
                                     [&](const IRECT& r) { return Hit(r, x, y); });
    if (Hit(list.listRect, x, y) && !overRow)
    {
        const int n = static_cast<int>(userControlScript.controls.size());
        // With 10 controls and 6 rows the first row ranges over 0..4. At least one row is counted,
        // even when none is laid out.
        const int maxFirst = std::max(n - std::max(static_cast<int>(list.rowRects.size()), 1), 0);
        const int first = std::clamp(list.firstRow + (d > 0.f ? -1 : 1), 0, maxFirst);
        if (first != list.firstRow)
        {
            list.firstRow = first;
            SetDirty(false);
        }
        return;
    }

    if (!playerView)
    {
        const bool fine = mod.S || mod.C;
        for (std::size_t row = 0; row < h.dnaSliderRects.size(); ++row)
        {
            if (!Hit(h.dnaSliderRects[row], x, y))
                continue;
            const int index = DnaIndexOfRow(*this, static_cast<int>(row));
            if (index < 0)
                return;
            const double b = effectiveDna[static_cast<std::size_t>(index)];
            // A fine notch moves the byte itself by one; a tenth of a percent (0.255 of a byte) would round
            // back to the byte it started from and the fine wheel would never move anything.
            const double percent = fine ? (b + static_cast<double>(d)) * 100.0 / 255.0
                                        : b * 100.0 / 255.0 + static_cast<double>(d);
            SetDnaSliderValue(static_cast<int>(row), percent);
            return;
        }
        for (std::size_t k = 0; k < h.knobSliderRects.size(); ++k)
            if (Hit(h.knobSliderRects[k], x, y))
            {
                // A knob at 40 goes to 41 with a step of 1, or to 40.1 with a modifier held.
                if (k < effectiveKnobs.size())
                    SetKnobValue(static_cast<int>(k),
                                 effectiveKnobs[k] + static_cast<double>(d) * (fine ? 0.1 : 1.0));
                return;
            }
        return;
    }

    // EDIT has returned above, so this serves PLAY only. Only the sign of the step counts: 3 and
    // 0.5 both add 1.
    for (std::size_t row = 0; row < list.valueRects.size() && row < list.controlIndices.size(); ++row)
    {
        if (!Hit(list.valueRects[row], x, y))
            continue;
        const int c = list.controlIndices[row];
        if (c >= 0 && static_cast<std::size_t>(c) < playerControlValues.size())
            SetPlayerControlValue(c, playerControlValues[static_cast<std::size_t>(c)] + (d > 0.f ? 1.0 : -1.0));
        return;
    }
}

void TubrixGUIControl::OnMouseOver(float x, float y, const IMouseMod& mod)
{
    if (IGraphics* ui = GetUI())
    {
        const bool hand = Hit(hitRects.logoRect, x, y) ||
                          (!playerView && (Hit(hitRects.presetNameRect, x, y) || Hit(hitRects.presetCounterRect, x, y)));
        ui->SetMouseCursor(hand ? 11 : 0);
    }
    IControl::OnMouseOver(x, y, mod);
}

void TubrixGUIControl::OnMouseOut()
{
    // Once the pointer has left, no hover call comes to replace the hand, so the cursor is put
    // back here.
    if (IGraphics* ui = GetUI())
        ui->SetMouseCursor(0);
    IControl::OnMouseOut();
}
