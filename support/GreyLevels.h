#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

// The mean and the standard deviation of grey levels: a fine pattern of
// black and white shown smaller should come out flat mid-grey, and the
// deviation is how much of the pattern aliased through.
struct GreyLevels
{
    double mean;
    double deviation;
};

// Of every pixel of `image`, by qGray().
GreyLevels greyLevelsOf(const QImage& image);
// Of `count` 8-bit samples (a luma plane).
GreyLevels greyLevelsOf(const uint8_t* samples, size_t count);
