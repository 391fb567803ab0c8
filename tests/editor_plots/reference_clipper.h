#pragma once
// The two-rail soft clipper written out from its definition, independently of the engine's tables and
// crossfades, so that a transfer curve can be checked point by point.

#include <algorithm>
#include <cmath>

struct ReferenceShaper
{
    bool passThrough = true;
    bool negative = false;
    int n = 2;
    double limit = 0.0;
    double kneeIn = 0.0;
    double k = 1.0;

    ReferenceShaper(double hardness, double signedLimit)
    {
        if (signedLimit == 0.0)
            return;
        negative = signedLimit < 0.0;
        limit = std::fabs(signedLimit);
        const double h = std::clamp(hardness, 0.0, 100.0) / 100.0;
        n = static_cast<int>(std::trunc(8.0 * h * h + 2.0));
        const double base = std::pow(1.0 / n, 1.0 / (n - 1));
        const double denominator = base - std::pow(base, n);
        if (denominator == 0.0)
            return;
        k = limit / denominator;
        kneeIn = k * base;
        passThrough = false;
    }

    double operator()(double x) const
    {
        if (passThrough)
            return x;
        if (negative ? !(x < 0.0) : !(x >= 0.0))
            return x;
        const double u = std::fabs(x);
        const double y = u >= kneeIn ? limit : u - k * std::pow(u / k, n);
        return x < 0.0 ? -y : y;
    }
};

// Curve y = mid - upper(-lower(x - mid)), mid = (upper rail + lower rail) / 2.
inline double ReferenceClip(double x, double upperHardness, double upperRail, double lowerHardness, double lowerRail)
{
    const double halfSpan = (lowerRail - upperRail) / 2.0;
    const double mid = upperRail + halfSpan;
    const ReferenceShaper upper(upperHardness, halfSpan);
    const ReferenceShaper lower(lowerHardness, halfSpan);
    return mid - upper(-lower(x - mid));
}

// A DNA byte decoded from its row: minimum + (maximum - minimum) x f(byte / 255), f cubic or linear.
inline double Decode(double minimum, double maximum, bool cubic, int byte)
{
    const double u = byte / 255.0;
    return minimum + (maximum - minimum) * (cubic ? u * u * u : u);
}
