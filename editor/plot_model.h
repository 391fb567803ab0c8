#pragma once
// The data of the EDIT page's five plots, computed on the UI thread from the editor's effective DNA and
// knobs: measured frequency responses and evaluated transfer curves, one cache-valid flag per computation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/biquad.h"

class TubrixGUIControl;

// The five plots in display order.
enum class PlotId : int
{
    PreampLinear = 0,
    PreampNonLinear = 1,
    ToneStack = 2,
    PowerAmpLinear = 3,
    PowerAmpNonLinear = 4,
};

inline constexpr int kPlotCount = 5;

// Position of a plot in the arrays kept in PlotId order.
constexpr int PlotIndex(PlotId plot)
{
    return static_cast<int>(plot);
}

// PlotModel::cacheValid and the editor's plotDirty keep the computations' order (preamp linear, tone
// stack, power-amp linear, preamp non-linear, power-amp non-linear); everything else indexes plots by
// PlotId. This is the one translation between the two.
constexpr int PlotCacheIndex(PlotId plot)
{
    constexpr int order[kPlotCount] = {0, 3, 1, 2, 4};
    const int p = PlotIndex(plot);
    return (p >= 0 && p < kPlotCount) ? order[p] : 0;
}

inline constexpr std::size_t kTransferPoints = 1025;

class PlotModel
{
public:
    PlotModel();
    ~PlotModel();
    PlotModel(const PlotModel&) = delete;
    PlotModel& operator=(const PlotModel&) = delete;

    // Take new inputs and clear the flags they affect.
    void SetDna(const std::array<std::uint8_t, 73>& newDna);
    void SetKnobs(const std::array<double, 7>& newKnobs);

    // Each recomputes its curves from the stored inputs and sets its flag, whatever the flag was.
    void ComputePreampResponses();
    void ComputeToneStackResponses();
    void ComputePowerAmpResponse();
    void ComputePreampTransferCurves();
    // The power-amp transfer curve of the stored DNA; ComputePowerAmpTransferCurve feeds it the editor's.
    void ComputePowerAmpTransfer();

    static void ConfigureFilter(Biquad& filter, double rate, double frequency, double q, double gainDb,
                                BiquadType type);

    std::array<std::uint8_t, 73> dna{};
    std::array<double, 7> knobs{};
    double sampleRate = 48000.0;
    std::array<std::vector<double>, 4> preampFreqs;
    std::array<std::vector<double>, 4> preampMags;
    std::array<std::vector<double>, 4> toneFreqs;
    std::array<std::vector<double>, 4> toneMags;
    std::vector<double> powerAmpFreqs;
    std::vector<double> powerAmpMags;
    std::array<double, kTransferPoints> preampTransferX{};
    std::array<std::array<double, kTransferPoints>, 4> preampTransferY{};
    std::array<double, kTransferPoints> powerAmpTransferX{};
    std::array<double, kTransferPoints> powerAmpTransferY{};
    std::array<double, 2> powerAmpTransferRange{-20.0, 20.0};
    // Computation order; index with PlotCacheIndex.
    std::array<bool, kPlotCount> cacheValid{};
};

// The power-amp transfer curve: clears the editor's PowerAmpNonLinear dirty flag, feeds the model the
// editor's effective DNA, then computes.
void ComputePowerAmpTransferCurve(TubrixGUIControl& editor);
