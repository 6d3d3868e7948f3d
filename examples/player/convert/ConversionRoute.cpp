/*
 * Decides from a frame's pixel format, colour matrix, range and size how it is to be converted,
 * without reading a pixel. chooseRoute first settles the cases that must be RGBA and only then
 * asks yuvRouteFor, which separates the 8-bit 4:2:0 layouts with known luma weights from the rest.
 * The route picked then determines both the push path and the name reported for it.
 */
#include "convert/ConversionRoute.h"

#include "convert/Bt601Transform.h"
#include "base/FfmpegSupport.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// Everything that is not 8-bit 4:2:0 goes through swscale, which with
// accurate rounding takes about as long to RGBA as to BT.601 planes; RGBA
// needs no repacking afterwards (bench_player_convert).
constexpr ConversionRoute otherSourcesRoute = ConversionRoute::RgbaSwscale;

ConversionRoute yuvRouteFor(const AVFrame& frame)
{
    const auto format = AVPixelFormat(frame.format);
    double kr = 0;
    double kb = 0;
    if ((format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) || !lumaWeights(frame.colorspace, &kr, &kb))
        return ConversionRoute::YuvSwscale;
    double bt601Kr = 0;
    double bt601Kb = 0;
    lumaWeights(AVCOL_SPC_SMPTE170M, &bt601Kr, &bt601Kb);
    // Comparing doubles exactly works here because both sides come from the same constants in
    // lumaWeights. FCC's 0.30 and 0.11 are close to 0.299 and 0.114 but still count as another
    // matrix.
    if (kr != bt601Kr || kb != bt601Kb)
        return ConversionRoute::YuvMatrix;
    return isFullRange(frame) ? ConversionRoute::YuvCopy : ConversionRoute::YuvRange;
}

} // namespace

bool isFullRange(const AVFrame& frame)
{
    // The JPEG formats are full range whatever the tag says.
    const auto format = AVPixelFormat(frame.format);
    return frame.color_range == AVCOL_RANGE_JPEG || withoutJpegRange(format) != format;
}

ConversionRoute chooseRoute(const AVFrame& frame, PathChoice choice, bool* tooSmallForYuv)
{
    *tooSmallForYuv = false;
    if (choice == PathChoice::Rgba)
        return ConversionRoute::RgbaSwscale;
    if (frame.width < 2 || frame.height < 2) {
        *tooSmallForYuv = choice == PathChoice::Yuv420;
        return ConversionRoute::RgbaSwscale;
    }
    const ConversionRoute yuvRoute = yuvRouteFor(frame);
    // Only Auto may swap the path here: a 10-bit 4:2:0 frame becomes RGBA under Auto, but keeps
    // the slower YuvSwscale when the caller forces Yuv420.
    if (choice == PathChoice::Auto && yuvRoute == ConversionRoute::YuvSwscale)
        return otherSourcesRoute;
    return yuvRoute;
}

QString routeName(ConversionRoute route)
{
    switch (route) {
    case ConversionRoute::YuvCopy:
        return QStringLiteral("yuv copy");
    case ConversionRoute::YuvRange:
        return QStringLiteral("yuv range");
    case ConversionRoute::YuvMatrix:
        return QStringLiteral("yuv matrix");
    case ConversionRoute::YuvSwscale:
        return QStringLiteral("yuv swscale");
    case ConversionRoute::RgbaSwscale:
        return QStringLiteral("rgba swscale");
    }
    return {};
}

PushPath pushPathOf(ConversionRoute route)
{
    return route == ConversionRoute::RgbaSwscale ? PushPath::Rgba : PushPath::Yuv420;
}
