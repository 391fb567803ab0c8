#pragma once
// One of the two peak meters over the top bar's right end: input on the upper row, output on the lower.
// A control of its own so that a level change repaints only the meter.

#include <functional>
#include <utility>

#include "platform/graphics/icontrol.h"
#include "platform/graphics/igraphics.h"

// The input and output levels in dB.
using LevelMeterGetter = std::function<std::pair<float, float>()>;

// The meter rectangle for editor bounds B: index 0 covers the top-bar grid rows 18..41, any other index
// rows 49..72, both columns 1743..2052.
IRECT GetLevelMeterRect(const IRECT& editorBounds, int index);

void DrawLevelMeter(IGraphics& g, const IRECT& editorBounds, float levelDb, int index);

class TubrixLevelMeterControl : public IControl
{
public:
    static constexpr float kRestDb = -120.f;

    TubrixLevelMeterControl(const IRECT& editorBounds, int index, LevelMeterGetter getter);
    ~TubrixLevelMeterControl() override;

    void OnResize() override;
    void Draw(IGraphics& g) override;

    IRECT editorBounds;
    LevelMeterGetter getLevelMeterValues;
    int meterIndex = 0;
    float shownDb = kRestDb;
    int idleTicks = 0;
};
