#pragma once

#include <algorithm>
#include <vector>

// The median of the figures of several runs; the middle two's mean for an even count.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
