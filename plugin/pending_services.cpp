// Minimal definitions of the editor wiring and the idle tick, until their own implementations
// land. Each keeps to the behaviour that needs no editor control.

#include "platform/dialogs/graphics_dialogs.h"
#include "plugin/tubrix.h"
#include "plugin/update_check.h"

void Tubrix::OnIdle()
{
    // The update notice needs only the window's dialogs, not the editor control.
    if (UpdateNoticeDue())
        if (IDialogs* dialogs = DialogsOfGraphics(GetUI()))
            RunUpdateNoticeStep(*dialogs);
}

IGraphics* Tubrix::MakeGraphics()
{
    return nullptr;
}

void Tubrix::LayoutUI(IGraphics*) {}

void Tubrix::PushStateToEditor() {}

std::uint64_t Tubrix::GetMidiCCState(int cc) const
{
    return midiCC.Word(cc);
}

double Tubrix::GetHostSampleRate() const
{
    return requestedSampleRate.load();
}

std::pair<float, float> Tubrix::GetLevelMeterValues() const
{
    return {inputMeterDb.load(std::memory_order_relaxed), outputMeterDb.load(std::memory_order_relaxed)};
}
