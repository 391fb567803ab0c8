// Temporary: drawing and keyboard of the editor core, until their files land.
#include "editor/drawing_primitives.h"
#include "editor/tubrix_gui_control.h"

// Empty bodies that satisfy calls to these TubrixGUIControl methods without drawing anything or
// changing any state. The two that return a value give a fixed answer.
void TubrixGUIControl::Draw(IGraphics&) {}
void TubrixGUIControl::DrawTopBar(IGraphics&, const IRECT&, float) {}
void TubrixGUIControl::DrawTrimsEdit(float, float, const char*, bool, float, float) {}
void TubrixGUIControl::DrawTrimsPlay(float, float, bool) {}
void TubrixGUIControl::DrawSectionCell(IGraphics&, const IRECT&, int, const IText&) {}
void TubrixGUIControl::DrawFooter(IGraphics&, const IRECT&, float, float, float) {}
void TubrixGUIControl::DrawDesignNameField(IGraphics&, const IText&, float, const char*) {}
void TubrixGUIControl::DrawDesignDescriptionField(IGraphics&, const IText&, float, bool) {}
// False for every key, so no key press is reported as handled.
bool TubrixGUIControl::OnKeyDown(float, float, const IKeyPress&) { return false; }
void TubrixGUIControl::CommitNumberEntry() {}
void TubrixGUIControl::SetTrim(bool, double) {}
void TubrixGUIControl::InsertScriptText(const char*) {}
void TubrixGUIControl::LayoutScriptLines() {}
// DrawScriptColumn checks this 0 against the number of lines, so it is harmless while the list is
// empty; the caret is then placed on the first row.
std::uint64_t TubrixGUIControl::FindCaretLine() const { return 0; }
void TubrixGUIControl::ScrollScriptToCaret() {}
void TubrixGUIControl::PlaceScriptCaretAt(float, float) {}
