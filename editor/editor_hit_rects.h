#pragma once
// The rectangles the editor caches while drawing and its input handlers hit-test afterwards, so that
// what is drawn and what is clickable never disagree. Empty (all zero) until the first draw.

#include <array>
#include <vector>

#include "platform/graphics/irect.h"

struct EditorHitRects
{
    // The two sets of stage-curve toggles.
    static constexpr int kPreampLinToggles = 0;
    static constexpr int kPreampNonLinToggles = 1;

    // Top bar, every draw.
    IRECT logoRect;
    IRECT themeSwitchRect;
    IRECT powerSwitchRect;
    IRECT oversamplingRect;
    IRECT pageSwitchRect;
    IRECT inputTrimRect;
    IRECT outputTrimRect;
    IRECT presetNameRect;
    IRECT openButtonRect;
    IRECT newButtonRect;
    IRECT saveButtonRect;
    IRECT saveAsButtonRect;
    IRECT previousPresetRect;
    IRECT presetCounterRect;
    IRECT nextPresetRect;
    IRECT factoryButtonRect;
    IRECT userButtonRect;

    // Section strip, EDIT draws only (kept while PLAY shows).
    std::array<IRECT, 6> sectionButtonRects{};
    std::array<IRECT, 6> bypassGainRects{};
    std::array<IRECT, 4> stripStageRects{};
    IRECT toneLeftRect;
    IRECT toneRightRect;

    // EDIT page.
    std::array<IRECT, 3> dnaMenuButtonRects{};
    std::array<IRECT, 4> stageTabRects{};
    std::vector<IRECT> dnaSliderRects;
    std::vector<int> dnaSliderIndices;
    std::vector<IRECT> knobSliderRects;
    std::array<IRECT, 5> plotToggleRects{};
    std::array<IRECT, 5> plotRects{};
    std::array<std::array<IRECT, 4>, 2> stageCurveToggleRects{};
    bool stageCurveTogglesShown = false;
};
