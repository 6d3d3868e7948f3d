/*
 * Keeps a running sum, sum of squares and count, so both overloads get mean and deviation in one
 * pass without storing samples.
 */
#include "GreyLevels.h"

#include <algorithm>
#include <cmath>

namespace {

class GreySums
{
public:
    void add(int grey)
    {
        m_sum += grey;
        m_squares += double(grey) * grey;
        ++m_count;
    }
    GreyLevels levels() const
    {
        // An empty image or plane would otherwise divide zero by zero.
        if (m_count == 0)
            return {0.0, 0.0};
        const double mean = m_sum / double(m_count);
        // Levels 0 and 255 give sqrt(32512.5 - 127.5 * 127.5) = 127.5. For flat input, rounding
        // can leave the difference just below zero, where sqrt would return NaN.
        return {mean, std::sqrt(std::max(0.0, m_squares / double(m_count) - mean * mean))};
    }

private:
    double m_sum = 0;
    double m_squares = 0;
    size_t m_count = 0;
};

} // namespace

GreyLevels greyLevelsOf(const QImage& image)
{
    GreySums sums;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sums.add(qGray(image.pixel(x, y)));
    }
    return sums.levels();
}

GreyLevels greyLevelsOf(const uint8_t* samples, size_t count)
{
    GreySums sums;
    for (size_t i = 0; i < count; ++i)
        sums.add(samples[i]);
    return sums.levels();
}
