#pragma once
// The editor window's drawing context: it owns the controls, routes input to them, paints them in
// immediate mode on every paint, caches layers, loads fonts and bitmaps and shows modal menus and boxes.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/graphics/draw_backend.h"
#include "platform/graphics/icolor.h"
#include "platform/graphics/icontrol.h"
#include "platform/graphics/ilayer.h"
#include "platform/graphics/input_events.h"
#include "platform/graphics/ipopupmenu.h"
#include "platform/graphics/irect.h"
#include "platform/graphics/itext.h"
#include "platform/graphics/wdl_string.h"

class FontFace;
class GraphicsWindowHost;
class MenuResponder;
class ModalOverlay;

using IMsgBoxCompletionHandlerFunc = std::function<void(EMsgBoxResult result)>;
using IFileDialogCompletionHandlerFunc = std::function<void(const WDL_String& fileName, const WDL_String& path)>;

class IGraphics {
 public:
  // Size limits of an editor window in UI units.
  static constexpr int kMinWidth = 464;
  static constexpr int kMinHeight = 261;
  static constexpr int kMaxWidth = 4176;
  static constexpr int kMaxHeight = 2349;

  IGraphics(int width, int height, float drawScale = 1.f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ----- Size -----

  // UI units.
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  float GetDrawScale() const { return mDrawScale; }
  // Pixels per UI unit of the screen (1 on ordinary displays).
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  // The window's size in pixels.
  int WindowWidth() const;
  int WindowHeight() const;
  IRECT GetBounds() const { return IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)); }

  // New size in UI units (limited to the size limits) and draw scale; every control gets OnResize (and
  // OnRescale when the scale changed), so does an open menu or box, and the window follows unless
  // needsPlatformResize is false.
  void Resize(int width, int height, float drawScale, bool needsPlatformResize = true);
  void SetScreenScale(float scale);
  void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
  // The size (UI units) at which the controls' layout is drawn one to one, normally the plug-in's configured
  // editor size. What the context draws above the controls by itself (message boxes) is scaled by
  // GetLayoutScale so that it keeps its proportion to the controls at any window size. 0 x 0: not scaled.
  void SetLayoutReferenceSize(int width, int height);
  // min(width / reference width, height / reference height), at least 0.1; 1 without a reference size.
  float GetLayoutScale() const;
  int GetMinWidth() const { return mMinWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMaxHeight() const { return mMaxHeight; }

  // ----- Controls -----

  // Takes ownership. Attach order is z-order: later controls lie above earlier ones.
  IControl* AttachControl(IControl* control, int ctrlTag = kNoTag, const char* group = "");
  // A panel over the whole context filled with pattern, ignoring the mouse, below every other control.
  IControl* AttachPanelBackground(const IPattern& pattern);
  IControl* GetBackgroundControl() const { return mBackground; }
  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int index) const;
  IControl* GetControlWithTag(int tag) const;
  // Deletes every control, last attached first.
  void RemoveAllControls();
  void SetAllControlsDirty();

  // ----- Drawing (valid inside Draw; a null blend is plain drawing) -----

  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr);
  void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend = nullptr);
  // Outline centred on the rectangle's edges.
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* blend = nullptr, float thickness = 1.f);
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius, const IBlend* blend = nullptr,
                     float thickness = 1.f);
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                float thickness = 1.f);
  void FillCircle(const IColor& color, float cx, float cy, float radius, const IBlend* blend = nullptr);
  void DrawCircle(const IColor& color, float cx, float cy, float radius, const IBlend* blend = nullptr,
                  float thickness = 1.f);
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr);

  // Draws str in bounds, placed by the style's alignments and angle. Draws nothing for an empty or null text.
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
  // Returns the width the text takes; bounds becomes the box it would occupy when drawn in bounds (width by
  // the font's ascender-to-descender height, rotated by the angle). Trailing spaces count.
  float MeasureText(const IText& text, const char* str, IRECT& bounds) const;

  // Limits drawing to r; the all-zero rectangle removes the limit.
  void PathClipRegion(const IRECT& r = IRECT());

  void PathClear();
  void PathMoveTo(float x, float y);
  void PathLineTo(float x, float y);
  void PathClose();
  void PathRect(const IRECT& r);
  // Strokes the current path (miter joins and butt caps by default) and clears it unless options preserve it.
  void PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options = IStrokeOptions(),
                  const IBlend* blend = nullptr);
  void PathFill(const IPattern& pattern, const IFillOptions& options = IFillOptions(), const IBlend* blend = nullptr);

  // ----- Fonts and bitmaps -----

  // Registers fontID for the font resource named fileNameOrResID ("iosevka-latin-400-normal.ttf").
  // False, with nothing registered, when the resource is missing or not a TrueType font.
  bool LoadFont(const char* fontID, const char* fileNameOrResID);
  bool HasFont(const char* fontID) const;
  // Loads a PNG resource by name, cached per context. A missing or unreadable resource gives a bitmap
  // without image data and no error.
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);
  // Draws the whole bitmap scaled into bounds.
  void DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* blend = nullptr);

  // ----- Layers -----

  // Drawing until EndLayer goes into an off-screen layer covering r (window coordinates), widened to whole
  // pixels. cacheable is accepted for callers that pass it; every layer is kept until its owner drops it.
  void StartLayer(IControl* control, const IRECT& r, bool cacheable = false);
  // The finished layer; null when no layer was started.
  ILayerPtr EndLayer();
  // True when layer exists, holds a drawing, is not invalid, was made for its control's current
  // rectangle and at the current draw and screen scales.
  bool CheckLayer(const ILayerPtr& layer) const;
  void DrawLayer(const ILayerPtr& layer, const IBlend* blend = nullptr);

  // ----- Painting -----

  // Paints every visible control in attach order, then any open menu or box, into the backend.
  void Draw();
  // True when a control asked for a repaint since the last paint.
  bool IsDirty() const;
  // Drawing goes to backend (not owned); null returns to the built-in recorder.
  void AttachBackend(DrawBackend* backend);
  DrawBackend& GetBackend() const { return *mBackend; }
  bool HasAttachedBackend() const { return mBackend != mOwnBackend.get(); }

  // ----- Input, as the window delivers it (UI units) -----

  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // Pointer moved with no button held.
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  // Pointer left the window.
  void OnMouseOut();
  // d in notches, fractions allowed: controls get whole notches once the fractions add up to one.
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // To the control under (x, y); false when none took it (the key then goes back to the host).
  bool OnKeyDown(float x, float y, const IKeyPress& key);
  bool OnKeyUp(float x, float y, const IKeyPress& key);
  // The control under the point that takes the mouse, or null.
  IControl* GetMouseControl(float x, float y) const;

  // ----- Window services -----

  void SetMouseCursor(ECursor cursor = ECursor::ARROW);
  void SetMouseCursor(int cursor) { SetMouseCursor(static_cast<ECursor>(cursor)); }
  ECursor GetMouseCursor() const { return mCursor; }
  bool SetTextInClipboard(const char* str);
  bool GetTextFromClipboard(WDL_String& str);
  // Opens url in the desktop's browser. The texts are accepted for callers that pass them; no question
  // or error box is shown.
  bool OpenURL(const char* url, const char* msgWindowTitle = nullptr, const char* confirmMsg = nullptr,
               const char* errMsgOnFailure = nullptr);

  void SetWindowHost(GraphicsWindowHost* host) { mHost = host; }
  GraphicsWindowHost* GetWindowHost() const { return mHost; }

  // ----- Modal UI -----
  // With a window that answers modals from its events (see GraphicsWindowHost), a menu, box or file prompt
  // is still open when the call returns and its completion runs later, from the event that answers it.
  // Otherwise each call runs the window's steps until it is answered and returns after its completion.

  // The answer, when the box was answered before the call returned; CANCEL while it is still open.
  EMsgBoxResult ShowMessageBox(const char* str, const char* caption, EMsgBoxType type,
                               IMsgBoxCompletionHandlerFunc completionHandler = nullptr);
  // fileName and path are the proposal on entry; when the prompt was answered before the call returned
  // they hold the answer (both empty when cancelled). ext lists the extensions offered, separated by
  // spaces ("tbx", "csv txt tsv").
  void PromptForFile(WDL_String& fileName, WDL_String& path, EFileAction action = EFileAction::Open,
                     const char* ext = "", IFileDialogCompletionHandlerFunc completionHandler = nullptr);
  // Opens menu at bounds for control; control.OnPopupMenuSelection gets the answer. Returns the menu that
  // holds the chosen item when it was answered before the call returned, else null. menu and control
  // must outlive the open menu (the controls' removal ends it first).
  IPopupMenu* CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx = 0);

  // Boxes and file dialogs go to dialogs (not owned) instead of the built-in ones; null restores them.
  void SetDialogs(IDialogs* dialogs);
  IDialogs& GetDialogs();
  // Whether a box shown now reaches someone: dialogs were installed, or a window draws the built-in ones.
  // An editor painted off-screen has neither; what it "shows" nobody sees.
  bool ShowsDialogs() const { return mDialogs != nullptr || mHost != nullptr; }
  // Menus are answered by responder (not owned) instead of being shown; null shows them again.
  void SetMenuResponder(MenuResponder* responder) { mMenuResponder = responder; }

  // The in-window message box itself; completion gets the answer (see above for when). Without a window
  // host nobody can answer: an OK box gives OK, any other CANCEL, at once.
  EMsgBoxResult ShowMessageBoxInWindow(const std::string& text, const std::string& caption, EMsgBoxType type,
                                       MessageBoxCompletion completion);
  // Whether the window answers modals from its events (no loop of ours runs for them).
  bool AnswersModalsFromEvents() const;
  // Opens overlay above the controls, taking every event, until it is done; then done runs with it.
  // Opened while CancelModals runs, it is cancelled at once.
  void OpenModal(std::unique_ptr<ModalOverlay> overlay, std::function<void(ModalOverlay&)> done);
  // Ends an overlay opened with OpenModal as cancelled and runs its done function; nothing when it is not open.
  void EndModal(ModalOverlay* overlay);
  // Nesting depth of open menus and boxes.
  int ModalDepth() const { return mModalDepth; }
  // Modal work outside the window (a desktop dialog program) when the window has no event-answered modals:
  // between BeginBusyModal and EndBusyModal input to the controls is blocked, and each StepModal runs the
  // window's events and timers once. StepModal returns false when the window is going away (or there is
  // none), and the work should then stop.
  void BeginBusyModal();
  void EndBusyModal();
  bool StepModal();
  // Ends every open menu, box and prompt as dismissed or cancelled (the window is going away); their
  // completions run before it returns.
  void CancelModals();
  // The open menu or box, drawn above the controls; null when none.
  ModalOverlay* GetOverlay() const { return mOverlays.empty() ? nullptr : mOverlays.back(); }

  // ----- Text layout shared by drawing and measuring -----

  // The face a style's font name resolves to: the registered face, else the default regular face.
  const FontFace* ResolveFace(const char* fontID) const;
  // Lays out str in bounds; false when there is nothing to draw. Control characters are left out.
  bool LayoutText(const IText& text, const char* str, const IRECT& bounds, TextRun& run) const;

 // Asks for a paint on the window's next frame (what IControl::SetDirty does).
  void RequestRepaint();

 private:
  void ApplyClip();
  float ClampThickness(float t) const { return t > 0.f ? t : 0.f; }
  void RunModalLoop(ModalOverlay& overlay);
  // Runs the done function of every event-answered overlay that has finished.
  void FinishDoneModals();
  IControl* MouseTarget(float x, float y) const;

  int mWidth;
  int mHeight;
  float mDrawScale;
  float mScreenScale = 1.f;
  int mMinWidth = kMinWidth;
  int mMinHeight = kMinHeight;
  int mMaxWidth = kMaxWidth;
  int mMaxHeight = kMaxHeight;
  int mReferenceWidth = 0;
  int mReferenceHeight = 0;

  std::vector<IControl*> mControls;
  IControl* mBackground = nullptr;
  IControl* mCaptured = nullptr;
  IControl* mMouseOver = nullptr;
  float mWheelAccumulator = 0.f;

  std::unique_ptr<DrawBackend> mOwnBackend;
  DrawBackend* mBackend;
  GraphicsWindowHost* mHost = nullptr;
  IDialogs* mDialogs = nullptr;
  std::unique_ptr<IDialogs> mOwnDialogs;
  MenuResponder* mMenuResponder = nullptr;
  std::vector<ModalOverlay*> mOverlays;
  std::vector<std::unique_ptr<ModalOverlay>> mBusyOverlays;
  struct OpenOverlay {
    std::unique_ptr<ModalOverlay> overlay;
    std::function<void(ModalOverlay&)> done;
  };
  std::vector<OpenOverlay> mOpenOverlays;
  bool mCancellingModals = false;
  int mModalDepth = 0;
  bool mRepaintRequested = true;
  bool mInDraw = false;
  ECursor mCursor = ECursor::ARROW;

  std::map<std::string, const FontFace*> mFonts;
  std::map<std::string, IBitmap> mBitmaps;

  std::vector<PathCommand> mPath;
  IRECT mClip;
  struct LayerFrame {
    IControl* control;
    IRECT area;
    int handle;
    int pixelWidth;
    int pixelHeight;
    IRECT savedClip;
  };
  std::vector<LayerFrame> mLayerStack;
};
