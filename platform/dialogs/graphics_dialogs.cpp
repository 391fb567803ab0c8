/*
 * Keeps one process-wide lookup in an atomic and loads it once per query, so the pointer tested
 * for null is the one called.
 */
#include "platform/dialogs/graphics_dialogs.h"

#include <atomic>

namespace
{
std::atomic<GraphicsDialogsLookup> installedLookup{nullptr};
}

void SetGraphicsDialogsLookup(GraphicsDialogsLookup lookup)
{
    installedLookup.store(lookup);
}

IDialogs* DialogsOfGraphics(IGraphics* graphics)
{
    const GraphicsDialogsLookup lookup = installedLookup.load();
    return graphics != nullptr && lookup != nullptr ? lookup(graphics) : nullptr;
}
