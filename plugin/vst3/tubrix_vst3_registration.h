#pragma once

#include "platform/vst3/vst3_api.h"

// The product's registration in the VST3 module: one audio-effect class whose objects are `Tubrix`
// instances wrapped by the platform's single-component effect.

// Fills the module's one class description (second form).
void BuildPluginClassInfo(v3_class_info_2& info);

// The factory's own description: vendor, web address, e-mail, Unicode flag.
v3_factory_info MakePluginFactoryInfo();

// Creates one instance and returns its audio-processor interface with one reference, or null when the
// instance cannot be built. `context` is ignored. Instances are created one at a time per process.
v3_funknown** CreatePluginInstance(void* context);
