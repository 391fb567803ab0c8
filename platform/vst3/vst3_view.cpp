#include "platform/vst3/vst3_view.h"

#include <cstring>
#include <new>

#include "platform/graphics/igraphics.h"
#include "platform/vst3/vst3_view_base.h"
#include "platform/vst3/x11_error_scope.h"
#include "platform/vst3/x11_parent_check.h"

namespace tubrix::vst3
{

bool IsOwnPlatformType(const char* type)
{
    return type && std::strcmp(type, V3_VIEW_PLATFORM_TYPE_X11) == 0;
}

namespace
{
constexpr uint64_t kTimerPeriodMs = 20;

// The view in the host's X11 window, driven by the frame's run loop. The host's references on the view
// and the run loop's references on our timer and event handlers are counted apart: the view's last
// reference going detaches it (which makes the run loop let go of the handlers), and the object goes
// once both counts are zero.
class EditorView final : public EditorViewBase
{
public:
    EditorView(IPlugAPIBase& plug, v3_funknown** owner)
        : EditorViewBase(plug, owner), mTimerSlot{&kTimerTable, this}, mEventSlot{&kEventTable, this}
    {
    }

private:
    static EditorView* Self(void* self) { return static_cast<EditorView*>(OwnerOf<EditorViewBase>(self)); }

    // ----- FUnknown of the run loop handlers -----

    v3_result QueryOther(const v3_tuid iid, void** obj) override
    {
        Slot* slot = nullptr;
        if (SameId(iid, v3_timer_handler_iid))
            slot = &mTimerSlot;
        else if (SameId(iid, v3_event_handler_iid))
            slot = &mEventSlot;
        if (!slot)
            return V3_NO_INTERFACE;
        ++mHandlerRefs;
        *obj = slot;
        return V3_OK;
    }

    bool HeldElsewhere() const noexcept override { return mHandlerRefs != 0; }

    static uint32_t V3_API HandlerRef(void* self)
    {
        EditorView* view = Self(self);
        return view ? ++view->mHandlerRefs : 0;
    }

    static uint32_t V3_API HandlerUnref(void* self)
    {
        EditorView* view = Self(self);
        if (!view || view->mHandlerRefs == 0)
            return 0;
        const uint32_t left = --view->mHandlerRefs;
        view->DeleteIfUnused();
        return left;
    }

    // ----- Run loop handlers -----

    static void V3_API OnTimer(void* self)
    {
        if (EditorView* view = Self(self))
            view->Service(true);
    }

    static void V3_API OnFdIsSet(void* self, int)
    {
        if (EditorView* view = Self(self))
            view->Service(false);
    }

    // ----- Work -----

    v3_result Attach(void* parent) override
    {
        if (mWindow || mClosePending || !X11WindowExists(reinterpret_cast<std::uintptr_t>(parent)))
            return V3_FALSE;
        // Only the host's UI loop may drive an X window that lives in the host's own: a thread of ours
        // would race the host and the editor's callbacks, so without a run loop there is no editor.
        v3_run_loop_cpp** loop = nullptr;
        if (!mFrame || v3_cpp_obj_query_interface(mFrame, v3_run_loop_iid, &loop) != V3_OK || !loop)
            return V3_FALSE;
        mRunLoop = loop;

        // The editor's idle work must run on the UI thread from the moment its window exists.
        mModeBefore = mPlug.GetIdleTimerMode();
        mPlug.SetIdleTimerMode(EIdleTimerMode::kHostDriven);
        {
            // The connection may be opened right here: any error now is ours (a parent that is gone).
            X11ErrorScope errors(X11ErrorScope::kAnyConnection);
            mWindow = OpenWindow(parent);
            if (mWindow && errors.Errors() > 0)
                mWindow.reset();
        }
        if (!mWindow)
        {
            AbandonAttach();
            return V3_FALSE;
        }
        mFd = mWindow->ConnectionFd();
        mLastWidth = mWindow->Graphics().WindowWidth();
        mLastHeight = mWindow->Graphics().WindowHeight();
        if ((*mRunLoop)->loop.register_timer(mRunLoop, Timer(), kTimerPeriodMs) != V3_OK)
        {
            CloseWindow();
            AbandonAttach();
            return V3_FALSE;
        }
        mTimerRegistered = true;
        // Without the descriptor watch the timer still pumps the window, only less promptly.
        if (mFd >= 0 && (*mRunLoop)->loop.register_event_handler(mRunLoop, Events(), mFd) == V3_OK)
            mEventsRegistered = true;
        return V3_TRUE;
    }

    // Takes back what Attach set up before it failed.
    void AbandonAttach() noexcept
    {
        if (mRunLoop)
        {
            v3_cpp_obj_unref(mRunLoop);
            mRunLoop = nullptr;
        }
        mPlug.SetIdleTimerMode(mModeBefore);
    }

    void Detach() noexcept override
    {
        if (mEventsRegistered && mRunLoop)
            (*mRunLoop)->loop.unregister_event_handler(mRunLoop, Events());
        mEventsRegistered = false;
        if (mServiceDepth == 0 && (!mWindow || mWindow->CanCloseNow()))
        {
            FinishClose();
            return;
        }
        // A menu, box or dialog is open, or the host detached us from inside our own event handling: the
        // window goes at the next timer point, once nothing of it is on the stack.
        mClosePending = true;
        AddRef();
        if (mWindow)
            mWindow->Graphics().CancelModals();
        if (!mTimerRegistered)
            FinishClose(); // nothing would come back for it
    }

    void FinishClose() noexcept
    {
        if (mTimerRegistered && mRunLoop)
            (*mRunLoop)->loop.unregister_timer(mRunLoop, Timer());
        mTimerRegistered = false;
        CloseWindow();
        AbandonAttach();
        if (mClosePending)
        {
            mClosePending = false;
            Release(); // the reference the wait took
        }
    }

    void CloseWindow() noexcept
    {
        if (!mWindow)
            return;
        X11ErrorScope errors(mFd);
        mWindow.reset();
    }

    void Service(bool timer) noexcept
    {
        AddRef(); // the host may let go of the view from inside the editor's callbacks
        if (mWindow && !mClosePending)
        {
            ++mServiceDepth;
            try
            {
                X11ErrorScope errors(mFd);
                mWindow->Pump();
                if (timer && mWindow && !mClosePending)
                    mPlug.TickIdle();
            }
            catch (...)
            {
            }
            --mServiceDepth;
        }
        if (mClosePending && mServiceDepth == 0 && (!mWindow || mWindow->CanCloseNow()))
            FinishClose();
        Release();
    }

    // The host's window may be gone before the host says so: our X errors must not end the process.
    void ParentResized(int width, int height) override
    {
        X11ErrorScope errors(mFd);
        EditorViewBase::ParentResized(width, height);
    }

    v3_timer_handler** Timer() { return reinterpret_cast<v3_timer_handler**>(&mTimerSlot); }
    v3_event_handler** Events() { return reinterpret_cast<v3_event_handler**>(&mEventSlot); }

    static const v3_timer_handler_cpp kTimerTable;
    static const v3_event_handler_cpp kEventTable;

    Slot mTimerSlot;
    Slot mEventSlot;
    uint32_t mHandlerRefs = 0;

    v3_run_loop_cpp** mRunLoop = nullptr;
    int mFd = -1;
    bool mTimerRegistered = false;
    bool mEventsRegistered = false;
    int mServiceDepth = 0;
};

const v3_timer_handler_cpp EditorView::kTimerTable = {
    {&EditorView::QueryInterface, &EditorView::HandlerRef, &EditorView::HandlerUnref},
    {&EditorView::OnTimer},
};

const v3_event_handler_cpp EditorView::kEventTable = {
    {&EditorView::QueryInterface, &EditorView::HandlerRef, &EditorView::HandlerUnref},
    {&EditorView::OnFdIsSet},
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
