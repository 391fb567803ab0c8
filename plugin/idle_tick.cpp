// The UI thread's 20 ms heartbeat: the update notice, the editor's own tick and the level meters.

#include <cmath>

#include "editor/level_meter_control.h"
#include "editor/tubrix_gui_control.h"
#include "platform/dialogs/graphics_dialogs.h"
#include "plugin/tubrix.h"
#include "plugin/update_check.h"

namespace
{
constexpr float kMeterRedrawDb = 0.35f;

// A meter reads its level every second tick and repaints only for a visible change: 0.35 dB or more, or a
// crossing of 0 dB, where the output meter changes colour.
void TickMeter(TubrixLevelMeterControl& meter)
{
    if (++meter.idleTicks <= 1)
        return;
    meter.idleTicks = 0;
    float input = TubrixLevelMeterControl::kRestDb;
    float output = TubrixLevelMeterControl::kRestDb;
    if (meter.getLevelMeterValues)
    {
        const auto levels = meter.getLevelMeterValues();
        input = levels.first;
        output = levels.second;
    }
    const float v = meter.meterIndex == 0 ? input : output;
    const bool crossed = (v >= 0.f) != (meter.shownDb >= 0.f);
    if (crossed || std::fabs(v - meter.shownDb) >= kMeterRedrawDb)
    {
        meter.shownDb = v;
        meter.SetDirty(false);
    }
}
} // namespace

void Tubrix::OnIdle()
{
    if (UpdateNoticeDue())
        if (IDialogs* dialogs = DialogsOfGraphics(GetUI()))
            RunUpdateNoticeStep(*dialogs);

    if (editor)
        editor->OnIdle();

    if (inputMeter)
        TickMeter(*inputMeter);
    if (outputMeter)
        TickMeter(*outputMeter);
}
