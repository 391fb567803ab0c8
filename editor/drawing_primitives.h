#pragma once
// Small drawing routines that give the editor's pages a common look. Lengths are UI units; colours come
// from the ThemePalette at draw time.

#include <cstdint>
#include <string>

#include "platform/graphics/igraphics.h"

// Drawn width of a UTF-8 text; trailing spaces count one space's width each.
float MeasureTextWidth(IGraphics& g, const IText& style, const std::string& text);

// The part of text around the caret that fits in maxWidth, preferring text before the caret; never
// splits a UTF-8 sequence. start receives the byte offset of the part, caretX the caret's x offset in it.
std::string FitTextToWidth(IGraphics& g, const IText& style, const std::string& text, std::uint64_t caret,
                           float maxWidth, std::uint64_t& start, float& caretX);

// What the preset browser's buttons share: the context, the top bar's line thickness, the label style.
struct ButtonContext
{
    IGraphics* g = nullptr;
    float thickness = 1.f;
    IText style;
};

// Stores rect into hitRect, then draws the labelled button.
void DrawButton(const ButtonContext& context, IRECT& hitRect, const IRECT& rect, const char* label, bool enabled);
void DrawAccentButton(IGraphics& g, const IRECT& rect, const char* label, const IText& style);

// Null fills and label colour select the defaults.
void DrawStageTab(IGraphics& g, const IRECT& rect, const char* label, bool selected, const IText& style,
                  bool struckThrough, const IColor* selectedFill = nullptr, const IColor* unselectedFill = nullptr,
                  const IColor* labelColour = nullptr);

// The section strip's arrows are placed on the top bar's grid.
struct ArrowContext
{
    IGraphics* g = nullptr;
    float left = 0.f; // X(0)
    float u = 1.f;    // one grid column
    float h = 1.f;    // head size
    float y = 0.f;
    float thickness = 1.f;
};

void DrawChainArrow(const ArrowContext& context, float gridFrom, float gridTo);

// Two-position switches; position is the animation's 0..1 (clamped when drawn).
void DrawPageSwitch(IGraphics& g, const IRECT& rect, bool playerView, float position, const IText& style,
                    float thickness);
void DrawPowerSwitch(IGraphics& g, const IRECT& rect, bool amplifierOn, float position, const IText& style,
                     float thickness);
void DrawThemeSwitch(IGraphics& g, const IRECT& rect, float position, float thickness);

// scale: the page's, for the title's insets (1 at the reference size).
void DrawTitledPanel(IGraphics& g, const IRECT& rect, const char* title, const IText& style, float scale = 1.f);
void DrawSideLabelledPanel(IGraphics& g, const IRECT& rect, const char* title, const IText& style,
                           float labelStripWidth, float scale = 1.f);
