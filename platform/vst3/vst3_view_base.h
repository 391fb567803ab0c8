#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/plugin/plugin_base.h"
#include "platform/vst3/vst3_api.h"
#include "platform/window/editor_window.h"

namespace tubrix::vst3
{

// Whether `type` is this system's platform type for views (each system's view file says which).
bool IsOwnPlatformType(const char* type);

// What the editor's view does alike on every system: the host's view interface, its references, the
// frame, the sizes and the editor's own resize requests. Each system's view (vst3_view.cpp,
// vst3_view_win.cpp) adds how the window gets into the host's, how it is driven and how it closes.
// All calls come on the host's UI thread.
class EditorViewBase
{
public:
    EditorViewBase(const EditorViewBase&) = delete;
    EditorViewBase& operator=(const EditorViewBase&) = delete;

    v3_plugin_view** View() { return reinterpret_cast<v3_plugin_view**>(&mViewSlot); }

protected:
    using Slot = InterfaceSlot<EditorViewBase>;

    // Holds a reference on `owner` until the view goes.
    EditorViewBase(IPlugAPIBase& plug, v3_funknown** owner);
    virtual ~EditorViewBase();

    // attached, with the system's platform type and a parent: V3_TRUE with the window open in `parent`,
    // V3_FALSE without.
    virtual v3_result Attach(void* parent) = 0;
    // removed, or the last reference of an attached view going: the window closes now or, while it
    // cannot (mClosePending set, with a reference of the view held), once it can.
    virtual void Detach() noexcept = 0;
    // Whether a size the host gives goes to the open window; otherwise it is the size the next one opens
    // with.
    virtual bool InHostWindow() const { return mWindow != nullptr; }
    // The host's new size, within limits, on the open window.
    virtual void ParentResized(int width, int height);
    // Interfaces beyond FUnknown and the view (obj already cleared, iid checked).
    virtual v3_result QueryOther(const v3_tuid, void**) { return V3_NO_INTERFACE; }
    // References on the object other than the host's on the view, which keep it alive too.
    virtual bool HeldElsewhere() const noexcept { return false; }

    static v3_result V3_API QueryInterface(void* self, const v3_tuid iid, void** obj);

    uint32_t AddRef() noexcept { return ++mRefs; }
    uint32_t Release() noexcept;
    void DeleteIfUnused() noexcept;

    // The editor's window in `parent`, with the view driving idle and hearing the editor's resize
    // requests; null when it cannot open.
    std::unique_ptr<EditorWindow> OpenWindow(void* parent);
    void EditorAskedForSize(int width, int height);
    void ApplySize(int width, int height);

    IPlugAPIBase& mPlug;
    v3_plugin_frame_cpp** mFrame = nullptr;
    std::unique_ptr<EditorWindow> mWindow;
    bool mClosePending = false;
    int mLastWidth = 0;
    int mLastHeight = 0;
    EIdleTimerMode mModeBefore = EIdleTimerMode::kThread;

private:
    static EditorViewBase* Self(void* self) { return OwnerOf<EditorViewBase>(self); }

    template <class F>
    static v3_result Guarded(void* self, F&& call) noexcept
    {
        EditorViewBase* view = Self(self);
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

    static uint32_t V3_API Ref(void* self);
    static uint32_t V3_API Unref(void* self);
    static v3_result V3_API IsPlatformTypeSupported(void*, const char* type);
    static v3_result V3_API Attached(void* self, void* parent, const char* type);
    static v3_result V3_API Removed(void* self);
    static v3_result V3_API OnWheel(void*, float);
    static v3_result V3_API OnKeyDown(void*, int16_t, int16_t, int16_t);
    static v3_result V3_API OnKeyUp(void*, int16_t, int16_t, int16_t);
    static v3_result V3_API OnFocus(void*, v3_bool);
    static v3_result V3_API GetSize(void* self, v3_view_rect* rect);
    static v3_result V3_API OnSize(void* self, v3_view_rect* rect);
    static v3_result V3_API SetFrame(void* self, v3_plugin_frame** frame);
    static v3_result V3_API CanResize(void* self);
    static v3_result V3_API CheckSizeConstraint(void* self, v3_view_rect* rect);

    void CurrentSize(int& width, int& height) const;
    void Constrain(int& width, int& height) const;
    void HostResized(int width, int height);

    static const v3_plugin_view_cpp kViewTable;

    Slot mViewSlot;
    std::atomic<uint32_t> mRefs{1};
    bool mDeleting = false;
    v3_funknown** mOwner = nullptr;
    bool mHostSized = false;
};

} // namespace tubrix::vst3
