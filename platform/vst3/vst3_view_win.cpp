// The editor's view on Windows: a child window of the host's HWND. Windows hosts lend no run loop, so
// the window is driven by its own messages from the host's message loop: its 20 ms timer paints and
// ticks idle on the UI thread while a view is attached. A close that has to wait (a box of ours is open,
// or the host removed us from inside our own event handling) hides the window, takes it out of the
// host's window and finishes on a thread timer of the view.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/graphics/igraphics.h"
#include "platform/vst3/vst3_view.h"
#include "platform/vst3/vst3_view_base.h"

namespace tubrix::vst3
{

bool IsOwnPlatformType(const char* type)
{
    return type && std::strcmp(type, V3_VIEW_PLATFORM_TYPE_HWND) == 0;
}

namespace
{
constexpr UINT kCloseTimerMs = 20;

class EditorView;

// Thread timers carry no pointer of their own: the views waiting to close, by timer id.
std::vector<std::pair<UINT_PTR, EditorView*>> gCloseTimers;

class EditorView final : public EditorViewBase
{
public:
    EditorView(IPlugAPIBase& plug, v3_funknown** owner) : EditorViewBase(plug, owner) {}

    static void CALLBACK OnCloseTimer(HWND, UINT, UINT_PTR id, DWORD)
    {
        for (const auto& [timer, view] : gCloseTimers)
        {
            if (timer == id)
            {
                view->TryFinishClose();
                return;
            }
        }
        KillTimer(nullptr, id);
    }

private:
    v3_result Attach(void* parent) override
    {
        if (mWindow || mClosePending || !IsWindow(static_cast<HWND>(parent)))
            return V3_FALSE;
        // The window's messages come on the thread that owns the host's window: that is where idle runs.
        mModeBefore = mPlug.GetIdleTimerMode();
        mPlug.SetIdleTimerMode(EIdleTimerMode::kHostDriven);
        mWindow = OpenWindow(parent);
        if (!mWindow)
        {
            mPlug.SetIdleTimerMode(mModeBefore);
            return V3_FALSE;
        }
        mLastWidth = mWindow->Graphics().WindowWidth();
        mLastHeight = mWindow->Graphics().WindowHeight();
        return V3_TRUE;
    }

    void Detach() noexcept override
    {
        if (!mWindow || mWindow->CanCloseNow())
        {
            FinishClose();
            return;
        }
        // A box or dialog of ours is open, or we are inside our own event handling: the window leaves the
        // host's window now (the host may destroy it as soon as we return) and goes at a timer point once
        // nothing of it is on the stack.
        HWND own = reinterpret_cast<HWND>(mWindow->NativeWindow());
        ShowWindow(own, SW_HIDE);
        SetParent(own, nullptr);
        mWindow->Graphics().CancelModals();
        const UINT_PTR id = SetTimer(nullptr, 0, kCloseTimerMs, &EditorView::OnCloseTimer);
        if (id == 0)
        {
            FinishClose(); // nothing would come back for it
            return;
        }
        mClosePending = true;
        AddRef();
        mCloseTimer = id;
        gCloseTimers.emplace_back(id, this);
    }

    void TryFinishClose() noexcept
    {
        if (mWindow && !mWindow->CanCloseNow())
            return;
        FinishClose();
    }

    void FinishClose() noexcept
    {
        if (mCloseTimer)
        {
            KillTimer(nullptr, mCloseTimer);
            gCloseTimers.erase(std::remove_if(gCloseTimers.begin(), gCloseTimers.end(),
                                              [this](const auto& entry) { return entry.second == this; }),
                               gCloseTimers.end());
            mCloseTimer = 0;
        }
        mWindow.reset();
        mPlug.SetIdleTimerMode(mModeBefore);
        if (mClosePending)
        {
            mClosePending = false;
            Release(); // the reference the wait took
        }
    }

    // A window waiting to close has left the host's: sizes the host gives then are for the next one.
    bool InHostWindow() const override { return mWindow && !mClosePending; }

    UINT_PTR mCloseTimer = 0;
};

} // namespace

v3_plugin_view** MakeEditorView(IPlugAPIBase& plug, const char* type, v3_component_handler**, v3_funknown** owner)
{
    if (!IsOwnPlatformType(type) || !plug.HasUI() || !plug.GetMakeGraphicsFunction())
        return nullptr;
    EditorView* view = new (std::nothrow) EditorView(plug, owner);
    return view ? view->View() : nullptr;
}

} // namespace tubrix::vst3
