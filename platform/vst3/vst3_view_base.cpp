/*
 * Answers the host's calls on the editor view through a table of static functions that turn the
 * slot pointer back into the object. Attaching and removing go on to the virtual Attach and
 * Detach, where each system supplies its own window handling. Sizes travel both ways: the host's
 * are brought within limits and applied, while the editor's are offered to the frame first, and
 * mHostSized tells whether the host answered with a size of its own. The reference count governs
 * lifetime, and the last release detaches a window that is still open before the object is
 * deleted.
 */
#include "platform/vst3/vst3_view_base.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graphics/igraphics.h"

namespace tubrix::vst3
{

EditorViewBase::EditorViewBase(IPlugAPIBase& plug, v3_funknown** owner)
    : mPlug(plug), mViewSlot{&kViewTable, this}, mOwner(owner)
{
    if (mOwner)
        v3_cpp_obj_ref(mOwner);
}

EditorViewBase::~EditorViewBase()
{
    if (mFrame)
        v3_cpp_obj_unref(mFrame);
    // Last: letting go of the owner may destroy the plug-in.
    if (mOwner)
        v3_cpp_obj_unref(mOwner);
}

// ----- FUnknown -----

v3_result V3_API EditorViewBase::QueryInterface(void* self, const v3_tuid iid, void** obj)
{
    if (!obj)
        return V3_INVALID_ARG;
    *obj = nullptr;
    // The out pointer is cleared before this check, so a failed query leaves the caller with null.
    EditorViewBase* view = Self(self);
    if (!view || !iid)
        return V3_INVALID_ARG;
    // Both ids get the same slot, because its table starts with the FUnknown functions and
    // continues with the view's. The reference added here belongs to the caller.
    if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_view_iid))
    {
        view->AddRef();
        *obj = &view->mViewSlot;
        return V3_OK;
    }
    return view->QueryOther(iid, obj);
}

uint32_t V3_API EditorViewBase::Ref(void* self)
{
    EditorViewBase* view = Self(self);
    return view ? view->AddRef() : 0;
}

uint32_t V3_API EditorViewBase::Unref(void* self)
{
    EditorViewBase* view = Self(self);
    return view ? view->Release() : 0;
}

// Drops one reference and returns how many remain. The last one closes a window that is still open
// and then deletes the object, so a caller must not touch the view after a result of 0.
uint32_t EditorViewBase::Release() noexcept
{
    uint32_t refs = mRefs.load();
    // The exchange is retried until it succeeds, and a count of 0 is left at 0, so a surplus
    // release cannot wrap around to a huge number. Afterwards refs holds the count from before the
    // decrement: 1 means this call dropped the last reference.
    while (refs > 0 && !mRefs.compare_exchange_weak(refs, refs - 1))
    {
    }
    if (refs != 1)
        return refs > 0 ? refs - 1 : 0;
    // A host that lets go of a view it never removed: detach it now. A close that has to wait keeps the
    // view alive until the timer finishes it.
    if (mWindow && !mClosePending)
    {
        // The count goes from 0 back to 1, so references taken and dropped during Detach cannot
        // delete the view under it. If the close finishes at once, the Release below ends at 0 and
        // deletes; if it has to wait, Detach has raised the count to 2 and the view lives on with
        // 1.
        AddRef(); // held while the window closes
        Detach();
        return Release();
    }
    DeleteIfUnused();
    return 0;
}

void EditorViewBase::DeleteIfUnused() noexcept
{
    // HeldElsewhere lets a derived view outlive the host's references. mDeleting stops a second
    // delete when the destructor leads back here.
    if (mRefs.load() == 0 && !HeldElsewhere() && !mDeleting)
    {
        mDeleting = true;
        delete this;
    }
}

// ----- The view -----

v3_result V3_API EditorViewBase::IsPlatformTypeSupported(void*, const char* type)
{
    return IsOwnPlatformType(type) ? V3_TRUE : V3_FALSE;
}

v3_result V3_API EditorViewBase::Attached(void* self, void* parent, const char* type)
{
    return Guarded(self, [&](EditorViewBase& view) -> v3_result {
        if (!IsOwnPlatformType(type))
            return V3_FALSE;
        if (!parent)
            return V3_INVALID_ARG;
        return view.Attach(parent);
    });
}

v3_result V3_API EditorViewBase::Removed(void* self)
{
    return Guarded(self, [](EditorViewBase& view) {
        // A view that is closing already counts as removed, so a second call cannot start another
        // Detach.
        if (!view.mWindow || view.mClosePending)
            return V3_FALSE;
        view.Detach();
        return V3_OK;
    });
}

// Keys and the wheel reach our own window straight from the window system.
v3_result V3_API EditorViewBase::OnWheel(void*, float)
{
    return V3_FALSE;
}

v3_result V3_API EditorViewBase::OnKeyDown(void*, int16_t, int16_t, int16_t)
{
    return V3_FALSE;
}

v3_result V3_API EditorViewBase::OnKeyUp(void*, int16_t, int16_t, int16_t)
{
    return V3_FALSE;
}

v3_result V3_API EditorViewBase::OnFocus(void*, v3_bool)
{
    return V3_OK;
}

v3_result V3_API EditorViewBase::GetSize(void* self, v3_view_rect* rect)
{
    return Guarded(self, [rect](EditorViewBase& view) {
        if (!rect)
            return V3_INVALID_ARG;
        int width = 0, height = 0;
        view.CurrentSize(width, height);
        *rect = v3_view_rect{0, 0, width, height};
        return V3_OK;
    });
}

v3_result V3_API EditorViewBase::OnSize(void* self, v3_view_rect* rect)
{
    return Guarded(self, [rect](EditorViewBase& view) {
        if (!rect)
            return V3_INVALID_ARG;
        // Only the extent is used; the position of the rectangle is ignored.
        view.HostResized(rect->right - rect->left, rect->bottom - rect->top);
        return V3_OK;
    });
}

v3_result V3_API EditorViewBase::SetFrame(void* self, v3_plugin_frame** frame)
{
    return Guarded(self, [frame](EditorViewBase& view) {
        auto* cppFrame = reinterpret_cast<v3_plugin_frame_cpp**>(frame);
        if (cppFrame == view.mFrame)
            return V3_OK;
        // The new frame is referenced before the old one is let go. A null frame just clears the
        // stored one, after which the editor's resize requests are applied without asking the
        // host.
        if (cppFrame)
            v3_cpp_obj_ref(cppFrame);
        if (view.mFrame)
            v3_cpp_obj_unref(view.mFrame);
        view.mFrame = cppFrame;
        return V3_OK;
    });
}

v3_result V3_API EditorViewBase::CanResize(void* self)
{
    EditorViewBase* view = Self(self);
    return view && view->mPlug.GetHostResizeEnabled() ? V3_TRUE : V3_FALSE;
}

v3_result V3_API EditorViewBase::CheckSizeConstraint(void* self, v3_view_rect* rect)
{
    return Guarded(self, [rect](EditorViewBase& view) {
        if (!rect)
            return V3_INVALID_ARG;
        int width = rect->right - rect->left;
        int height = rect->bottom - rect->top;
        // The top left corner stays put and only right and bottom move: a rectangle from 10 to 110
        // with a minimum width of 300 comes back as 10 to 310.
        view.Constrain(width, height);
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return V3_OK;
    });
}

// The order of the entries must match the interface's layout, FUnknown first, since the host calls
// them by position.
const v3_plugin_view_cpp EditorViewBase::kViewTable = {
    {&EditorViewBase::QueryInterface, &EditorViewBase::Ref, &EditorViewBase::Unref},
    {&EditorViewBase::IsPlatformTypeSupported, &EditorViewBase::Attached, &EditorViewBase::Removed,
     &EditorViewBase::OnWheel, &EditorViewBase::OnKeyDown, &EditorViewBase::OnKeyUp, &EditorViewBase::GetSize,
     &EditorViewBase::OnSize, &EditorViewBase::OnFocus, &EditorViewBase::SetFrame, &EditorViewBase::CanResize,
     &EditorViewBase::CheckSizeConstraint},
};

// ----- Sizes -----

std::unique_ptr<EditorWindow> EditorViewBase::OpenWindow(void* parent)
{
    EditorWindowOptions options;
    options.parentWindow = reinterpret_cast<std::uintptr_t>(parent);
    options.resizable = mPlug.GetHostResizeEnabled();
    // The idle callback captures the plug-in alone, while the resize callback captures the view,
    // so the window must not outlive the view.
    IPlugAPIBase* plug = &mPlug;
    options.idleTick = [plug] { plug->TickIdle(); };
    options.resizeRequest = [this](int width, int height) { EditorAskedForSize(width, height); };
    return EditorWindow::Open(mPlug, std::move(options));
}

// An open window reports its real pixel size. Without one, the answer is the size stored in the
// plug-in for the next opening.
void EditorViewBase::CurrentSize(int& width, int& height) const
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
void EditorViewBase::Constrain(int& width, int& height) const
{
    // With host resizing off, any proposal is replaced by the current size.
    if (!mPlug.GetHostResizeEnabled())
    {
        CurrentSize(width, height);
        return;
    }
    // Limits are kept in unscaled units and need the screen scale to become pixels: a minimum of
    // 300 at scale 1.5 is 450. Before a window is open the scale counts as 1.
    const float scale = mWindow ? mWindow->Graphics().GetScreenScale() : 1.f;
    const auto px = [scale](int units) { return static_cast<int>(std::lround(static_cast<float>(units) * scale)); };
    const int minW = px(mPlug.GetMinWidth() > 0 ? mPlug.GetMinWidth() : IGraphics::kMinWidth);
    const int maxW = px(mPlug.GetMaxWidth() > 0 ? mPlug.GetMaxWidth() : IGraphics::kMaxWidth);
    const int minH = px(mPlug.GetMinHeight() > 0 ? mPlug.GetMinHeight() : IGraphics::kMinHeight);
    const int maxH = px(mPlug.GetMaxHeight() > 0 ? mPlug.GetMaxHeight() : IGraphics::kMaxHeight);
    // std::clamp requires the lower bound not to exceed the upper one, so when the limits
    // contradict each other the minimum wins.
    width = std::clamp(width, minW, std::max(minW, maxW));
    height = std::clamp(height, minH, std::max(minH, maxH));
}

void EditorViewBase::HostResized(int width, int height)
{
    Constrain(width, height);
    // Tells EditorAskedForSize, which may be waiting in resize_view further up the stack, that the
    // host has already given a size.
    mHostSized = true;
    if (!InHostWindow())
    {
        mPlug.SetEditorSize(width, height); // the size the window opens with
        return;
    }
    ParentResized(width, height);
}

void EditorViewBase::ParentResized(int width, int height)
{
    mPlug.OnParentWindowResize(width, height);
    ApplySize(width, height);
}

// The editor wants another size (its resize corner, a layout change): the host resizes its window and
// tells us through on_size. A host that accepts without calling on_size gets the size applied here; one
// that refuses gets the editor put back to the window's size.
void EditorViewBase::EditorAskedForSize(int width, int height)
{
    if (!mWindow)
        return;
    if (!mFrame)
    {
        ApplySize(width, height);
        return;
    }
    // Remembered before the call, because on_size can arrive inside resize_view and overwrite both
    // fields through ApplySize.
    const int oldWidth = mLastWidth;
    const int oldHeight = mLastHeight;
    mHostSized = false;
    v3_view_rect rect{0, 0, width, height};
    const v3_result result = (*mFrame)->frame.resize_view(mFrame, View(), &rect);
    // The host may also remove the view during that call, and then there is no window left to
    // size.
    if (!mWindow)
        return;
    if (result != V3_OK)
        ApplySize(oldWidth, oldHeight);
    else if (!mHostSized)
        ApplySize(width, height);
}

// Needs an open window; callers check that first.
void EditorViewBase::ApplySize(int width, int height)
{
    mLastWidth = width;
    mLastHeight = height;
    mWindow->SetWindowSize(width, height);
    // The next window opens at this size.
    mPlug.SetEditorSize(mWindow->Graphics().Width(), mWindow->Graphics().Height());
}

} // namespace tubrix::vst3
