#include "platform/vst3/vst3_view.h"

namespace tubrix::vst3
{

// The Windows build has no editor window yet: "editor" yields no view, and hosts show their generic
// controls instead.
v3_plugin_view** MakeEditorView(IPlugAPIBase&, const char*, v3_component_handler**, v3_funknown**)
{
    return nullptr;
}

} // namespace tubrix::vst3
