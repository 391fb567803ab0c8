#pragma once

#include "platform/dialogs/dialogs.h"

class IGraphics;

// How plug-in code finds the dialogs of its open editor window without depending on the
// graphics layer: the graphics layer installs the lookup once (it knows IGraphics), and code
// that holds only an IGraphics pointer asks here. Tests install a lookup of their own.
using GraphicsDialogsLookup = IDialogs* (*)(IGraphics* graphics);

void SetGraphicsDialogsLookup(GraphicsDialogsLookup lookup);

// The dialogs of graphics; null for null graphics, for an editor nobody sees (painted off-screen)
// or while no lookup is installed, which callers treat as "no editor window open".
IDialogs* DialogsOfGraphics(IGraphics* graphics);
