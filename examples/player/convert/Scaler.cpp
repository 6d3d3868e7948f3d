#include "convert/Scaler.h"

#include "convert/ConversionRoute.h"
#include "base/FfmpegSupport.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}


bool Scaler::Setup::operator==(const Setup& other) const
{
    return sourceSize == other.sourceSize && sourceFormat == other.sourceFormat
        && sourceColorspace == other.sourceColorspace && sourceFullRange == other.sourceFullRange
        && targetSize == other.targetSize && targetFormat == other.targetFormat;
}

Scaler::~Scaler()
{
    sws_freeContext(m_context);
    av_buffer_unref(&m_placeholder);
}

Scaler::Setup Scaler::setupFor(const AVFrame& frame, QSize targetSize, AVPixelFormat targetFormat)
{
    Setup setup;
    setup.sourceSize = QSize(frame.width, frame.height);
    // swscale wants the plain format and the range given separately.
    setup.sourceFullRange = isFullRange(frame);
    setup.sourceFormat = withoutJpegRange(AVPixelFormat(frame.format));
    // sws_getCoefficients() takes AVColorSpace values and falls back to BT.601
    // for unspecified or unknown ones.
    setup.sourceColorspace = frame.colorspace;
    setup.targetSize = targetSize;
    setup.targetFormat = targetFormat;
    return setup;
}

bool Scaler::rebuild(const Setup& setup)
{
    sws_freeContext(m_context);
    m_context = sws_alloc_context();
    if (!m_context)
        return false;
    // The ranges must be known before sws_init_context(): it picks a plain
    // copy for same-format, same-size conversions unless they differ, and
    // sws_setColorspaceDetails() afterwards does not undo that choice.
    const int fullRange = 1;
    av_opt_set_int(m_context, "srcw", setup.sourceSize.width(), 0);
    av_opt_set_int(m_context, "srch", setup.sourceSize.height(), 0);
    av_opt_set_int(m_context, "src_format", setup.sourceFormat, 0);
    av_opt_set_int(m_context, "src_range", setup.sourceFullRange ? 1 : 0, 0);
    av_opt_set_int(m_context, "dstw", setup.targetSize.width(), 0);
    av_opt_set_int(m_context, "dsth", setup.targetSize.height(), 0);
    av_opt_set_int(m_context, "dst_format", setup.targetFormat, 0);
    av_opt_set_int(m_context, "dst_range", fullRange, 0);
    // The fast path is up to 5 levels off on BT.709 and misses the last column
    // of some odd widths; these flags keep every pixel within 4 levels of
    // FFmpeg's accurate conversion, at several times the cost.
    av_opt_set_int(m_context, "threads", m_threads, 0);
    av_opt_set_int(m_context, "sws_flags", SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP,
                   0);
    if (sws_init_context(m_context, nullptr, nullptr) < 0) {
        sws_freeContext(m_context);
        m_context = nullptr;
        return false;
    }
    const int unity = 1 << 16;
    sws_setColorspaceDetails(m_context, sws_getCoefficients(setup.sourceColorspace), setup.sourceFullRange ? 1 : 0,
                             sws_getCoefficients(SWS_CS_ITU601), fullRange, 0, unity, unity);
    m_setup = setup;
    return true;
}

bool Scaler::scale(const AVFrame& frame, QSize targetSize, AVPixelFormat targetFormat, uint8_t* const target[],
                   const int stride[])
{
    const Setup setup = setupFor(frame, targetSize, targetFormat);
    if ((!m_context || !(setup == m_setup)) && !rebuild(setup))
        return false;
    // Only sws_scale_frame() shares the work between swscale's threads. The
    // target frame wraps the caller's planes; it is kept, with a placeholder
    // buffer that frees nothing (swscale only asks that one is there), so
    // that a picture costs no allocation of ours.
    if (!m_target) {
        m_target.reset(av_frame_alloc());
        m_placeholder = av_buffer_create(m_placeholderByte, 1, [](void*, uint8_t*) {}, nullptr, 0);
        if (!m_target || !m_placeholder)
            return false;
    }
    AVFrame& targetFrame = *m_target;
    targetFrame.format = targetFormat;
    targetFrame.width = targetSize.width();
    targetFrame.height = targetSize.height();
    for (int plane = 0; plane < 4; ++plane) {
        targetFrame.data[plane] = target[plane];
        targetFrame.linesize[plane] = target[plane] ? stride[plane] : 0;
    }
    targetFrame.buf[0] = m_placeholder;
    const bool scaled = sws_scale_frame(m_context, &targetFrame, &frame) >= 0;
    // The frame never owns the placeholder: swscale took references of its own.
    targetFrame.buf[0] = nullptr;
    return scaled;
}
