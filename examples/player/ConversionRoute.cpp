/*
 * Picks how a decoded picture is turned into planes or an image for the widget, from its pixel
 * format, colour space, range and size and from the path asked for. chooseRoute() settles what the
 * choice or the size forces and leaves the rest to yuvRouteFor(), which keeps swscale out of 8-bit
 * 4:2:0 BT.601. The push path and the label are derived from the route afterwards.
 */
#include "ConversionRoute.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// For BT.709 and everything that is not 8-bit 4:2:0 BT.601, swscale's SIMD
// conversion to RGBA beats a conversion to BT.601 planes (bench_player_convert).
constexpr ConversionRoute otherSourcesRoute = ConversionRoute::RgbaSwscale;

bool isBt601(AVColorSpace colorspace)
{
    // Unspecified counts as BT.601, as it does for swscale and the ffmpeg tool.
    return colorspace == AVCOL_SPC_BT470BG || colorspace == AVCOL_SPC_SMPTE170M
        || colorspace == AVCOL_SPC_UNSPECIFIED;
}

ConversionRoute yuvRouteFor(const AVFrame& frame)
{
    const auto format = AVPixelFormat(frame.format);
    // This format is full range by definition, so color_range is not consulted.
    if (format == AV_PIX_FMT_YUVJ420P && isBt601(frame.colorspace))
        return ConversionRoute::YuvCopy;
    // Only a range marked as full allows a plain copy; an unspecified one counts as limited and is
    // stretched.
    if (format == AV_PIX_FMT_YUV420P && isBt601(frame.colorspace))
        return frame.color_range == AVCOL_RANGE_JPEG ? ConversionRoute::YuvCopy : ConversionRoute::YuvRange;
    return ConversionRoute::YuvSwscale;
}

} // namespace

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
    // Auto sends a BT.709 picture to RGBA here, while an explicit YUV choice keeps it on
    // YuvSwscale.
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
