/*
 * Turns the data behind one plot into text. Each curve becomes a block of a "# NAME" line, one
 * "x,y" line per point and a blank line, and a reference block may follow. Response magnitudes are
 * converted to dB on the way, while transfer curves and reference points keep their values.
 */
#include "editor/plot_dataset_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace
{
void AppendPoint(std::string& out, double x, double y)
{
    out += FormatExportNumber(x);
    out += ',';
    out += FormatExportNumber(y);
    out += '\n';
}

void AppendResponseBlock(std::string& out, const std::string& name, const std::vector<double>& freqs,
                         const std::vector<double>& mags)
{
    out += "# " + name + "\n";
    // If the lengths differ, the surplus of the longer list is left out. Without points the block
    // is just its name and the blank line.
    const std::size_t n = std::min(freqs.size(), mags.size());
    for (std::size_t i = 0; i < n; ++i)
        AppendPoint(out, freqs[i], ExportMagnitudeDb(mags[i]));
    out += '\n';
}

template <std::size_t N>
void AppendTransferBlock(std::string& out, const std::string& name, const std::array<double, N>& xs,
                         const std::array<double, N>& ys)
{
    out += "# " + name + "\n";
    for (std::size_t i = 0; i < N; ++i)
        AppendPoint(out, xs[i], ys[i]);
    out += '\n';
}
} // namespace

std::string FormatExportNumber(double value)
{
    char buffer[64];
    // std::to_chars ignores the locale, so a decimal comma can never be mistaken for the
    // separator. Twelve significant digits fit the buffer easily; a third becomes 0.333333333333.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 12);
    return std::string(buffer, result.ptr);
}

double ExportMagnitudeDb(double magnitude)
{
    // The floor turns zero, negative and NaN magnitudes into -240 dB instead of an infinity or
    // NaN. A magnitude of 1 gives 0 and 0.5 about -6.02.
    return 20.0 * std::log10(std::fmax(magnitude, 1e-12));
}

std::string BuildPlotDatasetExport(const PlotModel& model, PlotId plot, const std::array<bool, 4>& preampLinStages,
                                   const std::array<bool, 4>& preampNonLinStages, const ReferenceDataset& reference,
                                   bool referenceShown)
{
    std::string out;
    switch (plot)
    {
    case PlotId::PreampLinear:
        for (std::size_t s = 0; s < 4; ++s)
            if (preampLinStages[s])
                AppendResponseBlock(out, "PREAMP_" + std::to_string(s + 1), model.preampFreqs[s], model.preampMags[s]);
        break;
    case PlotId::PreampNonLinear:
        for (std::size_t s = 0; s < 4; ++s)
            if (preampNonLinStages[s])
                AppendTransferBlock(out, "PREAMP_" + std::to_string(s + 1), model.preampTransferX,
                                    model.preampTransferY[s]);
        break;
    case PlotId::ToneStack:
    {
        // Names and curves are paired by index, so this order must match that of toneFreqs and
        // toneMags.
        static const char* const names[4] = {"TONE_0", "TONE_100", "TONE_50", "TONE_CURRENT"};
        for (std::size_t c = 0; c < 4; ++c)
            AppendResponseBlock(out, names[c], model.toneFreqs[c], model.toneMags[c]);
        break;
    }
    case PlotId::PowerAmpLinear:
        AppendResponseBlock(out, "POWER_AMP_LINEAR", model.powerAmpFreqs, model.powerAmpMags);
        break;
    case PlotId::PowerAmpNonLinear:
        AppendTransferBlock(out, "POWER_AMP_NONLINEAR", model.powerAmpTransferX, model.powerAmpTransferY);
        break;
    }
    const std::size_t n = std::min(reference.x.size(), reference.y.size());
    // An empty reference adds no heading.
    if (referenceShown && n > 0)
    {
        out += "# REFERENCE\n";
        for (std::size_t i = 0; i < n; ++i)
            AppendPoint(out, reference.x[i], reference.y[i]);
        out += '\n';
    }
    return out;
}
