#pragma once
// A reference curve loaded from a text file, shown on one plot; never saved.

#include <vector>

struct ReferenceDataset
{
    std::vector<double> x;
    std::vector<double> y;
};
