#include "platform/vst3/vst3_view.h"

namespace tubrix::vst3
{

// No embedded editor window yet: the X11 view that hosts the plug-in's graphics comes with the editor.
v3_plugin_view** MakeEditorView(IPlugAPIBase&, const char*, v3_component_handler**)
{
    return nullptr;
}

} // namespace tubrix::vst3
