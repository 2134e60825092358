// Minimum, median and maximum of a set of samples.
#pragma once

#include <vector>

namespace startup {

struct Summary {
    double min = 0;
    double median = 0;  // the middle value; the mean of the two middle ones for an even count
    double max = 0;

    // All zero for no samples.
    static Summary of(std::vector<double> values);
};

}  // namespace startup
