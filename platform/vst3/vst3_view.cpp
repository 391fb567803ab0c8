#include "platform/vst3/vst3_view.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/graphics/igraphics.h"
#include "platform/vst3/x11_error_scope.h"
#include "platform/vst3/x11_parent_check.h"
#include "platform/window/editor_window.h"

namespace tubrix::vst3
{
namespace
{
constexpr uint64_t kTimerPeriodMs = 20;

bool IsX11(const char* type)
{
    return type && std::strcmp(type, V3_VIEW_PLATFORM_TYPE_X11) == 0;
}

// One editor view. All calls come on the host's UI thread. The host's references on the view and the
// run loop's references on our timer and event handlers are counted apart: the view's last reference
// going detaches it (which makes the run loop let go of the handlers), and the object goes once both
// counts are zero.
class EditorView
{
public:
    EditorView(IPlugAPIBase& plug, v3_funknown** owner)
        : mViewSlot{&kViewTable, this}, mTimerSlot{&kTimerTable, this}, mEventSlot{&kEventTable, this}, mPlug(plug),
          mOwner(owner)
    {
        if (mOwner)
            v3_cpp_obj_ref(mOwner);
    }

    ~EditorView()
    {
        if (mFrame)
            v3_cpp_obj_unref(mFrame);
        // Last: letting go of the owner may destroy the plug-in.
        if (mOwner)
            v3_cpp_obj_unref(mOwner);
    }

    v3_plugin_view** View() { return reinterpret_cast<v3_plugin_view**>(&mViewSlot); }

private:
    using Slot = InterfaceSlot<EditorView>;
    static EditorView* Self(void* self) { return OwnerOf<EditorView>(self); }

    template <class F>
    static v3_result Guarded(void* self, F&& call) noexcept
    {
        EditorView* view = Self(self);
        if (!view)
            return V3_INVALID_ARG;
        try
        {
            return call(*view);
        }
        catch (...)
        {
            return V3_INTERNAL_ERR;
        }
    }

    // ----- FUnknown -----

    static v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** obj)
    {
        if (!obj)
            return V3_INVALID_ARG;
        *obj = nullptr;
        EditorView* view = Self(self);
        if (!view || !iid)
            return V3_INVALID_ARG;
        if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_view_iid))
        {
            view->AddRef();
            *obj = &view->mViewSlot;
            return V3_OK;
        }
        Slot* slot = nullptr;
        if (SameId(iid, v3_timer_handler_iid))
            slot = &view->mTimerSlot;
        else if (SameId(iid, v3_event_handler_iid))
            slot = &view->mEventSlot;
        if (!slot)
            return V3_NO_INTERFACE;
        ++view->mHandlerRefs;
        *obj = slot;
        return V3_OK;
    }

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

    void DeleteIfUnused() noexcept
    {
        if (mRefs.load() == 0 && mHandlerRefs == 0 && !mDeleting)
        {
            mDeleting = true;
            delete this;
        }
    }

    static uint32_t V3_API Ref(void* self)
    {
        EditorView* view = Self(self);
        return view ? view->AddRef() : 0;
    }

    static uint32_t V3_API Unref(void* self)
    {
        EditorView* view = Self(self);
        return view ? view->Release() : 0;
    }

    uint32_t AddRef() noexcept { return ++mRefs; }

    uint32_t Release() noexcept
    {
        uint32_t refs = mRefs.load();
        while (refs > 0 && !mRefs.compare_exchange_weak(refs, refs - 1))
        {
        }
        if (refs != 1)
            return refs > 0 ? refs - 1 : 0;
        // A host that lets go of a view it never removed: detach it now. A close that has to wait keeps
        // the view alive until the timer finishes it.
        if (mWindow && !mClosePending)
        {
            AddRef(); // held while the run loop lets go of the handlers
            Detach();
            return Release();
        }
        DeleteIfUnused();
        return 0;
    }

    // ----- The view -----

    static v3_result V3_API IsPlatformTypeSupported(void*, const char* type)
    {
        return IsX11(type) ? V3_TRUE : V3_FALSE;
    }

    static v3_result V3_API Attached(void* self, void* parent, const char* type)
    {
        return Guarded(self, [&](EditorView& view) { return view.Attach(parent, type); });
    }

    static v3_result V3_API Removed(void* self)
    {
        return Guarded(self, [](EditorView& view) {
            if (!view.mWindow || view.mClosePending)
                return V3_FALSE;
            view.Detach();
            return V3_OK;
        });
    }

    // Keys and the wheel reach our own window straight from the X server.
    static v3_result V3_API OnWheel(void*, float) { return V3_FALSE; }
    static v3_result V3_API OnKeyDown(void*, int16_t, int16_t, int16_t) { return V3_FALSE; }
    static v3_result V3_API OnKeyUp(void*, int16_t, int16_t, int16_t) { return V3_FALSE; }
    static v3_result V3_API OnFocus(void*, v3_bool) { return V3_OK; }

    static v3_result V3_API GetSize(void* self, v3_view_rect* rect)
    {
        return Guarded(self, [rect](EditorView& view) {
            if (!rect)
                return V3_INVALID_ARG;
            int width = 0, height = 0;
            view.CurrentSize(width, height);
            *rect = v3_view_rect{0, 0, width, height};
            return V3_OK;
        });
    }

    static v3_result V3_API OnSize(void* self, v3_view_rect* rect)
    {
        return Guarded(self, [rect](EditorView& view) {
            if (!rect)
                return V3_INVALID_ARG;
            view.HostResized(rect->right - rect->left, rect->bottom - rect->top);
            return V3_OK;
        });
    }

    static v3_result V3_API SetFrame(void* self, v3_plugin_frame** frame)
    {
        return Guarded(self, [frame](EditorView& view) {
            auto* cppFrame = reinterpret_cast<v3_plugin_frame_cpp**>(frame);
            if (cppFrame == view.mFrame)
                return V3_OK;
            if (cppFrame)
                v3_cpp_obj_ref(cppFrame);
            if (view.mFrame)
                v3_cpp_obj_unref(view.mFrame);
            view.mFrame = cppFrame;
            return V3_OK;
        });
    }

    static v3_result V3_API CanResize(void* self)
    {
        EditorView* view = Self(self);
        return view && view->mPlug.GetHostResizeEnabled() ? V3_TRUE : V3_FALSE;
    }

    static v3_result V3_API CheckSizeConstraint(void* self, v3_view_rect* rect)
    {
        return Guarded(self, [rect](EditorView& view) {
            if (!rect)
                return V3_INVALID_ARG;
            int width = rect->right - rect->left;
            int height = rect->bottom - rect->top;
            view.Constrain(width, height);
            rect->right = rect->left + width;
            rect->bottom = rect->top + height;
            return V3_OK;
        });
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

    v3_result Attach(void* parent, const char* type)
    {
        if (!IsX11(type))
            return V3_FALSE;
        if (!parent)
            return V3_INVALID_ARG;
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

        EditorWindowOptions options;
        options.parentWindow = reinterpret_cast<std::uintptr_t>(parent);
        options.resizable = mPlug.GetHostResizeEnabled();
        IPlugAPIBase* plug = &mPlug;
        options.idleTick = [plug] { plug->TickIdle(); };
        options.resizeRequest = [this](int width, int height) { EditorAskedForSize(width, height); };
        {
            // The connection may be opened right here: any error now is ours (a parent that is gone).
            X11ErrorScope errors(X11ErrorScope::kAnyConnection);
            mWindow = EditorWindow::Open(mPlug, std::move(options));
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

    void Detach() noexcept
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

    void CurrentSize(int& width, int& height) const
    {
        if (mWindow)
        {
            width = mWindow->Graphics().WindowWidth();
            height = mWindow->Graphics().WindowHeight();
            return;
        }
        width = mPlug.GetEditorWidth();
        height = mPlug.GetEditorHeight();
    }

    // The plug-in's limits (the graphics' own where the configuration has none), in pixels.
    void Constrain(int& width, int& height) const
    {
        if (!mPlug.GetHostResizeEnabled())
        {
            CurrentSize(width, height);
            return;
        }
        const float scale = mWindow ? mWindow->Graphics().GetScreenScale() : 1.f;
        const auto px = [scale](int units) { return static_cast<int>(std::lround(static_cast<float>(units) * scale)); };
        const int minW = px(mPlug.GetMinWidth() > 0 ? mPlug.GetMinWidth() : IGraphics::kMinWidth);
        const int maxW = px(mPlug.GetMaxWidth() > 0 ? mPlug.GetMaxWidth() : IGraphics::kMaxWidth);
        const int minH = px(mPlug.GetMinHeight() > 0 ? mPlug.GetMinHeight() : IGraphics::kMinHeight);
        const int maxH = px(mPlug.GetMaxHeight() > 0 ? mPlug.GetMaxHeight() : IGraphics::kMaxHeight);
        width = std::clamp(width, minW, std::max(minW, maxW));
        height = std::clamp(height, minH, std::max(minH, maxH));
    }

    void HostResized(int width, int height)
    {
        Constrain(width, height);
        mHostSized = true;
        if (!mWindow)
        {
            mPlug.SetEditorSize(width, height); // the size the window opens with
            return;
        }
        X11ErrorScope errors(mFd);
        mPlug.OnParentWindowResize(width, height);
        ApplySize(width, height);
    }

    // The editor wants another size (its resize corner, a layout change): the host resizes its window
    // and tells us through on_size. A host that accepts without calling on_size gets the size applied
    // here; one that refuses gets the editor put back to the window's size.
    void EditorAskedForSize(int width, int height)
    {
        if (!mWindow)
            return;
        if (!mFrame)
        {
            ApplySize(width, height);
            return;
        }
        const int oldWidth = mLastWidth;
        const int oldHeight = mLastHeight;
        mHostSized = false;
        v3_view_rect rect{0, 0, width, height};
        const v3_result result = (*mFrame)->frame.resize_view(mFrame, View(), &rect);
        if (!mWindow)
            return;
        if (result != V3_OK)
            ApplySize(oldWidth, oldHeight);
        else if (!mHostSized)
            ApplySize(width, height);
    }

    void ApplySize(int width, int height)
    {
        mLastWidth = width;
        mLastHeight = height;
        mWindow->SetWindowSize(width, height);
        // The next window opens at this size.
        mPlug.SetEditorSize(mWindow->Graphics().Width(), mWindow->Graphics().Height());
    }

    v3_timer_handler** Timer() { return reinterpret_cast<v3_timer_handler**>(&mTimerSlot); }
    v3_event_handler** Events() { return reinterpret_cast<v3_event_handler**>(&mEventSlot); }

    static const v3_plugin_view_cpp kViewTable;
    static const v3_timer_handler_cpp kTimerTable;
    static const v3_event_handler_cpp kEventTable;

    Slot mViewSlot;
    Slot mTimerSlot;
    Slot mEventSlot;
    std::atomic<uint32_t> mRefs{1};
    uint32_t mHandlerRefs = 0;
    bool mDeleting = false;

    IPlugAPIBase& mPlug;
    v3_funknown** mOwner = nullptr;
    v3_plugin_frame_cpp** mFrame = nullptr;
    v3_run_loop_cpp** mRunLoop = nullptr;
    std::unique_ptr<EditorWindow> mWindow;
    int mFd = -1;
    bool mTimerRegistered = false;
    bool mEventsRegistered = false;
    bool mClosePending = false;
    bool mHostSized = false;
    int mServiceDepth = 0;
    int mLastWidth = 0;
    int mLastHeight = 0;
    EIdleTimerMode mModeBefore = EIdleTimerMode::kThread;
};

const v3_plugin_view_cpp EditorView::kViewTable = {
    {&EditorView::QueryInterface, &EditorView::Ref, &EditorView::Unref},
    {&EditorView::IsPlatformTypeSupported, &EditorView::Attached, &EditorView::Removed, &EditorView::OnWheel,
     &EditorView::OnKeyDown, &EditorView::OnKeyUp, &EditorView::GetSize, &EditorView::OnSize, &EditorView::OnFocus,
     &EditorView::SetFrame, &EditorView::CanResize, &EditorView::CheckSizeConstraint},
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
    if (!IsX11(type) || !plug.HasUI() || !plug.GetMakeGraphicsFunction())
        return nullptr;
    EditorView* view = new (std::nothrow) EditorView(plug, owner);
    return view ? view->View() : nullptr;
}

} // namespace tubrix::vst3
