// The editor's view on Windows: a child window of the host's HWND. Windows hosts lend no run loop, so
// the window is driven by its own messages from the host's message loop: its 20 ms timer paints and
// ticks idle on the UI thread while a view is attached. A close that has to wait (a box of ours is open,
// or the host removed us from inside our own event handling) hides the window, takes it out of the
// host's window and finishes on a thread timer of the view.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/graphics/igraphics.h"
#include "platform/vst3/vst3_view.h"
#include "platform/window/editor_window.h"

namespace tubrix::vst3
{
namespace
{
constexpr UINT kCloseTimerMs = 20;

bool IsHwnd(const char* type)
{
    return type && std::strcmp(type, V3_VIEW_PLATFORM_TYPE_HWND) == 0;
}

class EditorView;

// Thread timers carry no pointer of their own: the views waiting to close, by timer id.
std::vector<std::pair<UINT_PTR, EditorView*>> gCloseTimers;

// One editor view. All calls come on the host's UI thread.
class EditorView
{
public:
    EditorView(IPlugAPIBase& plug, v3_funknown** owner) : mViewSlot{&kViewTable, this}, mPlug(plug), mOwner(owner)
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
        return V3_NO_INTERFACE;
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
            AddRef();
            Detach();
            return Release();
        }
        if (!mDeleting)
        {
            mDeleting = true;
            delete this;
        }
        return 0;
    }

    // ----- The view -----

    static v3_result V3_API IsPlatformTypeSupported(void*, const char* type)
    {
        return IsHwnd(type) ? V3_TRUE : V3_FALSE;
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

    // Keys and the wheel reach our own window as its messages.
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

    // ----- Work -----

    v3_result Attach(void* parent, const char* type)
    {
        if (!IsHwnd(type))
            return V3_FALSE;
        if (!parent)
            return V3_INVALID_ARG;
        if (mWindow || mClosePending || !IsWindow(static_cast<HWND>(parent)))
            return V3_FALSE;
        // The window's messages come on the thread that owns the host's window: that is where idle runs.
        mModeBefore = mPlug.GetIdleTimerMode();
        mPlug.SetIdleTimerMode(EIdleTimerMode::kHostDriven);

        EditorWindowOptions options;
        options.parentWindow = reinterpret_cast<std::uintptr_t>(parent);
        options.resizable = mPlug.GetHostResizeEnabled();
        IPlugAPIBase* plug = &mPlug;
        options.idleTick = [plug] { plug->TickIdle(); };
        options.resizeRequest = [this](int width, int height) { EditorAskedForSize(width, height); };
        mWindow = EditorWindow::Open(mPlug, std::move(options));
        if (!mWindow)
        {
            mPlug.SetIdleTimerMode(mModeBefore);
            return V3_FALSE;
        }
        mLastWidth = mWindow->Graphics().WindowWidth();
        mLastHeight = mWindow->Graphics().WindowHeight();
        return V3_TRUE;
    }

    void Detach() noexcept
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
        if (!mWindow || mClosePending)
        {
            mPlug.SetEditorSize(width, height); // the size the window opens with
            return;
        }
        mPlug.OnParentWindowResize(width, height);
        ApplySize(width, height);
    }

    // The editor wants another size: the host resizes its window and tells us through on_size. A host
    // that accepts without calling on_size gets the size applied here; one that refuses gets the editor
    // put back to the window's size.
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

    static const v3_plugin_view_cpp kViewTable;

    Slot mViewSlot;
    std::atomic<uint32_t> mRefs{1};
    bool mDeleting = false;

    IPlugAPIBase& mPlug;
    v3_funknown** mOwner = nullptr;
    v3_plugin_frame_cpp** mFrame = nullptr;
    std::unique_ptr<EditorWindow> mWindow;
    UINT_PTR mCloseTimer = 0;
    bool mClosePending = false;
    bool mHostSized = false;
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

} // namespace

v3_plugin_view** MakeEditorView(IPlugAPIBase& plug, const char* type, v3_component_handler**, v3_funknown** owner)
{
    if (!IsHwnd(type) || !plug.HasUI() || !plug.GetMakeGraphicsFunction())
        return nullptr;
    EditorView* view = new (std::nothrow) EditorView(plug, owner);
    return view ? view->View() : nullptr;
}

} // namespace tubrix::vst3
