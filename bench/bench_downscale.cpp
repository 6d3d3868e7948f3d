// The filters the demo player could scale its pictures down with: libyuv's
// box filter, libswscale's SWS_AREA, and the player's MipDownscaler (box
// levels and a trilinear blend, on libyuv), at the scales of a wall's tile
// and of half a window: CPU time per YUV 4:2:0 picture (one thread, as a
// decode worker runs it) and the grey deviation of fine checks and lines once
// scaled (near 0: filtered; near 85 or more: aliased). Rounds of the filters
// alternate, so that a busy machine slows them alike.
#include "GreyLevels.h"
#include "convert/MipDownscaler.h"

#include <libyuv/scale.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QElapsedTimer>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Pattern = std::function<uint8_t(int x, int y)>;

struct Planes
{
    QSize size;
    std::vector<uint8_t> y, u, v;

    explicit Planes(QSize pictureSize)
        : size(pictureSize)
        , y(size_t(pictureSize.width() * pictureSize.height()))
        , u(size_t(chromaWidth() * chromaHeight()), 128)
        , v(size_t(chromaWidth() * chromaHeight()), 128)
    {
    }
    int chromaWidth() const { return (size.width() + 1) / 2; }
    int chromaHeight() const { return (size.height() + 1) / 2; }
    const uint8_t* data(int plane) const { return plane == 0 ? y.data() : plane == 1 ? u.data() : v.data(); }
    uint8_t* data(int plane) { return plane == 0 ? y.data() : plane == 1 ? u.data() : v.data(); }
    int stride(int plane) const { return plane == 0 ? size.width() : chromaWidth(); }
};

Planes picture(QSize size, const Pattern& pattern)
{
    Planes planes(size);
    for (int row = 0; row < size.height(); ++row)
        for (int x = 0; x < size.width(); ++x)
            planes.y[size_t(row * size.width() + x)] = pattern(x, row);
    return planes;
}

void libyuvBox(const Planes& from, Planes& to)
{
    libyuv::I420Scale(from.data(0), from.stride(0), from.data(1), from.stride(1), from.data(2), from.stride(2),
                      from.size.width(), from.size.height(), to.data(0), to.stride(0), to.data(1), to.stride(1),
                      to.data(2), to.stride(2), to.size.width(), to.size.height(), libyuv::kFilterBox);
}

class SwscaleArea
{
public:
    SwscaleArea(QSize from, QSize to)
        : m_context(sws_getContext(from.width(), from.height(), AV_PIX_FMT_YUV420P, to.width(), to.height(),
                                   AV_PIX_FMT_YUV420P, SWS_AREA, nullptr, nullptr, nullptr))
    {
    }
    ~SwscaleArea() { sws_freeContext(m_context); }
    SwscaleArea(const SwscaleArea&) = delete;
    SwscaleArea& operator=(const SwscaleArea&) = delete;

    void operator()(const Planes& from, Planes& to) const
    {
        const uint8_t* const source[] = {from.data(0), from.data(1), from.data(2), nullptr};
        const int sourceStrides[] = {from.stride(0), from.stride(1), from.stride(2), 0};
        uint8_t* const target[] = {to.data(0), to.data(1), to.data(2), nullptr};
        const int targetStrides[] = {to.stride(0), to.stride(1), to.stride(2), 0};
        sws_scale(m_context, source, sourceStrides, 0, from.size.height(), target, targetStrides);
    }

private:
    SwsContext* m_context;
};

// The player's, writing pool buffers as the converter does; the copy out to `to` is a few percent of it.
class MipLevels
{
public:
    void operator()(const Planes& from, Planes& to)
    {
        const uint8_t* const planes[] = {from.data(0), from.data(1), from.data(2)};
        const int strides[] = {from.stride(0), from.stride(1), from.stride(2)};
        Image_YUV420P scaled;
        m_downscaler.scaleYuv420(planes, strides, from.size, to.size, m_pool, scaled);
        std::memcpy(to.y.data(), scaled.yData.constData(), to.y.size());
    }

private:
    MipDownscaler m_downscaler;
    BufferPool m_pool;
};

double greyDeviation(const Planes& planes)
{
    return greyLevelsOf(planes.y.data(), planes.y.size()).deviation;
}

using Filter = std::function<void(const Planes&, Planes&)>;

// Microseconds per picture: the median of rounds of `repeats` pictures.
double microsecondsPerPicture(const Filter& filter, const Planes& from, Planes& to, int repeats)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repeats; ++i)
        filter(from, to);
    return double(timer.nsecsElapsed()) / 1000.0 / repeats;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    const Pattern checks = [](int x, int y) { return uint8_t(((x / 2 + y / 2) % 2) ? 255 : 0); };
    const Pattern lines = [](int x, int) { return uint8_t((x % 2) ? 255 : 0); };
    // Stands for camera content: a gradient with some texture, whose cost does not depend on its values.
    const Pattern scene = [](int x, int y) { return uint8_t((x * 7 + y * 3 + (x * y) % 29) & 0xff); };
    struct Case
    {
        const char* name;
        QSize from;
        QSize to;
    };
    // 478x268: a tile of a 4x4 wall of 1920x1080 with its gaps.
    const std::vector<Case> cases{{"1080p into a 4x4 wall tile", {1920, 1080}, {478, 268}},
                                  {"1080p into half a window", {1920, 1080}, {960, 540}},
                                  {"360p into a 4x4 wall tile", {640, 360}, {478, 268}},
                                  {"720p into a 4x4 wall tile", {1280, 720}, {478, 268}}};
    constexpr int rounds = 15;
    std::printf("| case | filter | us per picture | grey deviation, checks | grey deviation, lines |\n");
    std::printf("| --- | --- | --- | --- | --- |\n");
    for (const Case& c : cases) {
        const SwscaleArea swscale(c.from, c.to);
        MipLevels mipLevels;
        const std::vector<std::pair<const char*, Filter>> filters{{"libyuv box", libyuvBox},
                                                                  {"swscale area", std::cref(swscale)},
                                                                  {"player: mip levels + trilinear", std::ref(mipLevels)}};
        const Planes content = picture(c.from, scene);
        Planes target(c.to);
        const int repeats = std::max(4, int(2e7 / (c.from.width() * c.from.height())));
        std::vector<std::vector<double>> times(filters.size());
        for (int round = 0; round < rounds; ++round)
            for (size_t f = 0; f < filters.size(); ++f)
                times[f].push_back(microsecondsPerPicture(filters[f].second, content, target, repeats));
        for (size_t f = 0; f < filters.size(); ++f) {
            double deviations[2];
            const Pattern* patterns[] = {&checks, &lines};
            for (int p = 0; p < 2; ++p) {
                filters[f].second(picture(c.from, *patterns[p]), target);
                deviations[p] = greyDeviation(target);
            }
            std::printf("| %s, %dx%d to %dx%d | %s | %.0f | %.1f | %.1f |\n", c.name, c.from.width(), c.from.height(),
                        c.to.width(), c.to.height(), filters[f].first, median(times[f]), deviations[0],
                        deviations[1]);
        }
    }
    return 0;
}
