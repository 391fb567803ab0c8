/*
 * Measures a filter chain by sending one impulse through it and passing the output to
 * MagnitudeSpectrum, so each bin holds the chain's gain times the amplitude.
 */
#include "editor/impulse_response.h"

#include <cmath>

#include "editor/fft.h"

bool ImpulseMagnitudeResponse(std::span<Biquad> filters, double rate, double amplitude,
                              std::vector<double>& frequencies, std::vector<double>& magnitudes)
{
    // The spectrum would refuse the rate anyway; refusing it first spares the filter run.
    if (!std::isfinite(rate) || !(rate > 0.0))
    {
        frequencies.clear();
        magnitudes.clear();
        return false;
    }

    // Serves as input and output in turn. State already in the filters on entry is measured along
    // with the impulse.
    std::vector<double> signal(kImpulseLength, 0.0);
    signal[0] = amplitude;
    for (double& sample : signal)
    {
        double v = sample;
        for (Biquad& filter : filters)
            v = filter.Process(v);
        sample = v;
    }
    return MagnitudeSpectrum(signal, rate, frequencies, magnitudes);
}
