#pragma once
// Plot drawing shared by the five plots: text fitting, the reference overlay and the pieces of the
// common frame (area, titles, ticks, stage-curve toggles, clipped curves).

#include <array>
#include <vector>

#include "editor/plot_drawing_axes.h"
#include "editor/plot_model.h"
#include "editor/reference_dataset.h"
#include "platform/graphics/igraphics.h"

// The reference overlay's colour, the same in both themes.
inline constexpr IColor kReferenceCurveColour(255, 188, 103, 18);
inline constexpr float kReferenceCurveWidth = 4.5f;

// A copy of base in colour at the largest size up to maxSize (and the rectangle's height) whose text fits
// the rectangle's width, shrinking by 12 % a step; it stops once the size is 5 or less (5 at the reference
// size: the limit scales with base, whose reference size is 14).
IText FitTitleFontSize(const IText& base, IGraphics& g, const char* text, const IRECT& rect, const IColor& colour,
                       float maxSize);

// The dataset's valid segments within xMin..xMax, in the reference orange, clipped to the area.
void DrawReferenceDataset(IGraphics& g, const IRECT& area, const ReferenceDataset& dataset, double xMin, double xMax,
                          double yMin, double yMax, bool logarithmicX);

namespace plot_frame
{
// The plot's own scale: its lengths grow with the body text, which grows with the editor (1 at the
// reference size).
float Scale(const IText& body);

// A plot rectangle's area for curves; empty (not positive) areas mean nothing more is drawn.
IRECT PlotArea(const IRECT& r, float k);
bool HasArea(const IRECT& area);

// The three title rectangles of the common frame.
IRECT YAxisTitleRect(const IRECT& r, const IRECT& area, float share, float cap, float k);
IRECT TitleRect(const IRECT& r, const IRECT& area, float share, float cap, float k);
IRECT XAxisTitleRect(const IRECT& area, float width, float k);

// Text fitted into rect with the given alignment; returns the drawn width.
float DrawFittedText(IGraphics& g, const IText& base, const char* text, const IRECT& rect, const IColor& colour,
                     float maxSize, EAlign align);
// Where a fitted text would stand: its measured box, trimmed above and below to where the glyphs of
// capitals and digits reach, so that labels in neighbouring rows may share the face's line spacing.
IRECT FittedTextBox(IGraphics& g, const IText& base, const char* text, const IRECT& rect, float maxSize,
                    EAlign align);

// Every tick routine leaves out a label that would cover the previous label drawn or the box avoid (the
// x-axis title's, empty for none).
// The logarithmic frequency axis 20..fMax: grid lines and labels (a label reaching past labelLimit is left
// out).
void DrawFrequencyTicks(IGraphics& g, const IRECT& area, double fMax, const IText& body, float labelLimit,
                        const IRECT& avoid);
// Ten-decibel grid lines and labels.
void DrawDecibelTicks(IGraphics& g, const IRECT& r, const IRECT& area, const AxisRange& range, const IText& body);
// The linear input axis of a transfer plot; labelLimit < 0 tests no label's rectangle against the x-axis
// title (avoid still keeps labels off its text).
void DrawTransferXTicks(IGraphics& g, const IRECT& area, double xMin, double xMax, const IText& body,
                        float labelLimit, const IRECT& avoid);
// The output axis of a transfer plot: rows per tick d, smallest raw step e, smallest step minStep.
void DrawTransferYTicks(IGraphics& g, const IRECT& r, const IRECT& area, const AxisRange& range, float d, double e,
                        double minStep, const IText& body);

// A curve's points as one stroked path, clipped to the area.
void StrokeCurve(IGraphics& g, const IRECT& area, const std::vector<PlotPoint>& path, const IColor& colour,
                 float width);

// The four stage-curve toggles between the y-axis title and the plot title; their rectangles go to rects.
void DrawStageCurveToggles(IGraphics& g, const IRECT& r, const IRECT& area, const IRECT& yTitle,
                           const IRECT& title, const std::array<bool, 4>& shown, const IText& body,
                           std::array<IRECT, 4>& rects);

// The plot's dataset when it is shown and holds points, else null.
const ReferenceDataset* ShownReference(const std::array<ReferenceDataset, kPlotCount>& datasets,
                                       const std::array<bool, kPlotCount>& shown, PlotId plot);
// A shown dataset's points inside the x range widen the y range; their y values count as they stand.
void AddReferenceToExtent(ValueExtent& extent, const ReferenceDataset* reference, double xMin, double xMax);

// The preamp stage colours PRE I..PRE IV of the theme in force.
std::array<IColor, 4> StageColours();
} // namespace plot_frame
