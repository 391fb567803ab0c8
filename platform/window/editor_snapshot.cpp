/*
 * Paints a plug-in's editor in an off-screen context and writes the pixels as a PNG, closing the
 * editor again even when painting throws.
 */
#include "platform/window/editor_snapshot.h"

#include <memory>
#include <vector>

#include "platform/graphics/igraphics.h"
#include "platform/graphics/offscreen.h"
#include "platform/graphics/png_file.h"
#include "platform/plugin/plugin_base.h"

bool WriteEditorSnapshot(IPlugAPIBase& plug, const std::string& path, std::string* error,
                         const std::function<void()>& beforePaint) {
  // Made before the editor opens, so a failure here leaves no editor to close.
  std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(error);
  if (!context) return false;
  IGraphics* raw = plug.OpenEditor();
  if (!raw) {
    if (error) *error = "the plug-in has no editor, or its editor is already open";
    return false;
  }
  std::unique_ptr<IGraphics> graphics(raw);
  std::vector<unsigned char> rgba;
  int w = 0, h = 0;
  bool drawn = false;
  try {
    if (beforePaint) beforePaint();
    drawn = context->Render(*graphics, rgba, w, h);
  } catch (...) {
    // A control that throws while drawing leaves no picture, but the editor is still closed below.
  }
  plug.CloseEditor();
  // Freeing the graphics may free GL objects, which needs this context current; the plug-in has
  // already been told of the close while its controls existed.
  context->MakeCurrent();
  graphics.reset();
  if (!drawn) {
    if (error) *error = "the editor could not be drawn off-screen";
    return false;
  }
  if (!WritePngFile(path, w, h, rgba.data())) {
    if (error) *error = "the picture could not be written to " + path;
    return false;
  }
  return true;
}
