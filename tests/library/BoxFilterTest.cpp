// The CPU filter behind the mipmap levels, against the plain per-pixel mean
// of each 2x2 (or, on a side of one pixel, 2x1) block.
#include "GLShader/BoxFilter.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::vector<uchar> noise(std::size_t bytes, std::uint32_t seed)
{
    std::vector<uchar> data(bytes);
    std::uint32_t state = seed * 2654435761u + 1;
    for (uchar& byte : data) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = uchar(state >> 24);
    }
    return data;
}

// Each output byte: the rounded mean of the source bytes of its channel
// that the block covers, clipped to the image.
std::vector<uchar> referenceHalve(const std::vector<uchar>& source, QSize size, qsizetype stride, int bytesPerPixel)
{
    const QSize out(std::max(1, size.width() / 2), std::max(1, size.height() / 2));
    std::vector<uchar> result(std::size_t(out.width()) * out.height() * bytesPerPixel);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            for (int c = 0; c < bytesPerPixel; ++c) {
                int sum = 0;
                int count = 0;
                for (int sy = 2 * y; sy <= 2 * y + 1 && sy < size.height(); ++sy) {
                    for (int sx = 2 * x; sx <= 2 * x + 1 && sx < size.width(); ++sx) {
                        sum += source[std::size_t(sy * stride + sx * bytesPerPixel + c)];
                        ++count;
                    }
                }
                result[std::size_t((y * out.width() + x) * bytesPerPixel + c)] = uchar((sum + count / 2) / count);
            }
        }
    }
    return result;
}

} // namespace

TEST(BoxFilter, HalvedSizesRoundDownAndStopAtOne)
{
    EXPECT_EQ(BoxFilter::halvedSize(QSize(1920, 1080)), QSize(960, 540));
    EXPECT_EQ(BoxFilter::halvedSize(QSize(641, 361)), QSize(320, 180));
    EXPECT_EQ(BoxFilter::halvedSize(QSize(1, 7)), QSize(1, 3));
    EXPECT_EQ(BoxFilter::halvedSize(QSize(5, 1)), QSize(2, 1));
    EXPECT_EQ(BoxFilter::halvedSize(QSize(1, 1)), QSize(1, 1));
}

// Widths 1 to 33 cover every remainder of the vector loops for both pixel
// sizes; odd heights leave a last row out; rows start unaligned and end in padding.
TEST(BoxFilter, MatchesThePerPixelMeanAtEverySmallSize)
{
    std::uint32_t seed = 1;
    for (int bytesPerPixel : { 1, 4 }) {
        for (int height = 1; height <= 9; ++height) {
            for (int width = 1; width <= 33; ++width) {
                const QSize size(width, height);
                const qsizetype stride = qsizetype(width) * bytesPerPixel + 3;
                const std::vector<uchar> source = noise(std::size_t(stride * height) + 1, seed++);
                const QSize out = BoxFilter::halvedSize(size);
                // One byte beyond the output catches a write past its end.
                std::vector<uchar> result(std::size_t(out.width()) * out.height() * bytesPerPixel + 1, 0xA5);
                BoxFilter::halve(source.data() + 1, size, stride, bytesPerPixel, result.data());

                const std::vector<uchar> expected
                    = referenceHalve(std::vector<uchar>(source.begin() + 1, source.end()), size, stride, bytesPerPixel);
                EXPECT_EQ(result.back(), 0xA5) << width << "x" << height << ", " << bytesPerPixel << " bytes per pixel";
                result.pop_back();
                ASSERT_EQ(result, expected) << width << "x" << height << ", " << bytesPerPixel << " bytes per pixel";
            }
        }
    }
}

TEST(BoxFilter, MatchesThePerPixelMeanAtAFrameSize)
{
    for (int bytesPerPixel : { 1, 4 }) {
        const QSize size(1921, 1081);
        const qsizetype stride = qsizetype(size.width()) * bytesPerPixel;
        const std::vector<uchar> source = noise(std::size_t(stride * size.height()), 7);
        const QSize out = BoxFilter::halvedSize(size);
        std::vector<uchar> result(std::size_t(out.width()) * out.height() * bytesPerPixel);
        BoxFilter::halve(source.data(), size, stride, bytesPerPixel, result.data());
        EXPECT_EQ(result, referenceHalve(source, size, stride, bytesPerPixel)) << bytesPerPixel << " bytes per pixel";
    }
}
