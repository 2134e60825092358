/*
 * Reduces samples to three figures by sorting its own copy.
 */
#include "Summary.h"

#include <algorithm>

namespace startup {

Summary Summary::of(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Four sorted samples average indexes 1 and 2; five take index 2.
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

}  // namespace startup
