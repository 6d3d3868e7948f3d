/*
 * Turns FFmpeg error codes into text and maps the JPEG pixel formats to their plain counterparts.
 */
#include "base/FfmpegSupport.h"

extern "C" {
#include <libavutil/error.h>
}

QString ffmpegErrorText(int errorCode)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(errorCode, text, sizeof text);
    return QString::fromUtf8(text);
}

AVPixelFormat withoutJpegRange(AVPixelFormat format)
{
    // Each pair shares one memory layout, so the range is all that the result no longer tells.
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}
