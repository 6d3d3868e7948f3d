/*
 * Converts one decoded frame at a time: it picks a route, fills either the planes or the image of
 * the result, then turns it if asked. The plain 4:2:0 routes work on the frame's rows directly,
 * while the other two go through one of the swscale scalers. Targets come from the shared pool;
 * the transform, the luma shifts and the scratch buffer are kept between calls, so calls must not
 * overlap. A step that fails leaves its message in m_error and makes convert return false.
 */
#include "convert/FrameConverter.h"

#include "convert/FrameRotation.h"
#include "convert/PaddedLayout.h"
#include "convert/TightYuv420.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstdio>
#include <vector>

FrameConverter::FrameConverter(int bands, int scalerThreads)
    : m_bandsFor([bands](QSize) { return bands; })
    , m_yuvScaler(scalerThreads)
    , m_rgbaScaler(scalerThreads)
{
}

// The budget is captured by value and asked anew for each transformed picture, so the band count
// follows a change of frame size. The scalers' thread count stays as given here.
FrameConverter::FrameConverter(ThreadBudget threads, int scalerThreads)
    : m_bandsFor([threads](QSize frameSize) { return threads.conversionBands(frameSize); })
    , m_yuvScaler(scalerThreads)
    , m_rgbaScaler(scalerThreads)
{
}

bool FrameConverter::convert(const AVFrame& frame, PathChoice choice, ConvertedFrame& out, int clockwiseRotation)
{
    m_error.clear();
    // Let go of out's former buffers first, so that they can be reused at once
    // unless someone else still holds them.
    out = ConvertedFrame();
    bool tooSmallForYuv = false;
    const ConversionRoute route = chooseRoute(frame, choice, &tooSmallForYuv);
    if (tooSmallForYuv)
        noteTooSmallForYuv(frame);

    bool converted = false;
    switch (route) {
    case ConversionRoute::YuvCopy:
        copyYuv420(frame, out);
        converted = true;
        break;
    case ConversionRoute::YuvRange:
    case ConversionRoute::YuvMatrix:
        transformYuv420(frame, out);
        converted = true;
        break;
    case ConversionRoute::YuvSwscale:
        converted = swscaleToYuv420(frame, out);
        break;
    case ConversionRoute::RgbaSwscale:
        converted = swscaleToRgba(frame, out);
        break;
    }
    if (!converted)
        return false;
    // The path has to be set before the turn, because rotateClockwise reads it to know whether the
    // planes or the image hold the picture. If the turn fails, out still holds the unturned
    // picture, so callers must go by the return value and not by isNull().
    out.path = pushPathOf(route);
    out.route = routeName(route);
    if (!rotateClockwise(out, clockwiseRotation, m_pool))
        return fail(QStringLiteral("cannot turn a %1x%2 picture by %3 degrees")
                        .arg(frame.width)
                        .arg(frame.height)
                        .arg(clockwiseRotation));
    return true;
}

void FrameConverter::copyYuv420(const AVFrame& frame, ConvertedFrame& out)
{
    TightYuv420 target(m_pool, QSize(frame.width, frame.height));
    target.copyFrom(frame.data, frame.linesize);
    out.yuv = target.frame;
}

void FrameConverter::transformYuv420(const AVFrame& frame, ConvertedFrame& out)
{
    TightYuv420 target(m_pool, QSize(frame.width, frame.height));
    // This must come before the shifts are sized: a new transform clears m_lumaShifts, and the
    // lines below then make them again filled with zeros. It also must not be called again while
    // the bands run, since they use the transform through this reference.
    const Bt601Transform& transform = transformFor(frame);
    const int bands = m_bandsFor(target.size());
    // Each band's luma shifts, kept from frame to frame. Zeroed when made:
    // a BT.601 source leaves them so.
    if (int(m_lumaShifts.size()) < bands)
        m_lumaShifts.resize(size_t(bands));
    // Rows are made long enough before the bands start, so no vector is resized while bands use
    // its data. A row that is already long enough is kept with its old values, which a matrix
    // source overwrites and a BT.601 source has left at zero.
    for (std::vector<int32_t>& shifts : m_lumaShifts) {
        if (shifts.size() < size_t(frame.width))
            shifts.assign(size_t(frame.width), 0);
    }
    // A band of chroma rows and the luma rows of its 2x2 blocks.
    m_bands.run(bands, target.heights[1], 1, [&](int band, int firstChromaRow, int endChromaRow) {
        // Each band writes only to its own row of shifts; sharing one would let a band's chroma
        // row change the luma another band is computing.
        int32_t* const lumaShift = m_lumaShifts[size_t(band)].data();
        for (int chromaRow = firstChromaRow; chromaRow < endChromaRow; ++chromaRow) {
            // The chroma row goes first because it fills the shifts that its luma rows add. Row
            // offsets are widened to qsizetype before multiplying, so they cannot overflow an int
            // in a very large picture.
            transform.chromaRow(frame.data[1] + qsizetype(chromaRow) * frame.linesize[1],
                                frame.data[2] + qsizetype(chromaRow) * frame.linesize[2], target.widths[1],
                                target.planes[1] + qsizetype(chromaRow) * target.widths[1],
                                target.planes[2] + qsizetype(chromaRow) * target.widths[2], lumaShift, frame.width);
            // With an odd height the last chroma row has a single luma row: at height 5, chroma
            // row 2 would cover rows 4 and 5, and the limit ends it after row 4.
            const int endRow = std::min(2 * chromaRow + 2, frame.height);
            for (int row = 2 * chromaRow; row < endRow; ++row)
                transform.lumaRow(frame.data[0] + qsizetype(row) * frame.linesize[0], lumaShift,
                                  target.planes[0] + qsizetype(row) * frame.width, frame.width);
        }
    });
    out.yuv = target.frame;
}

const Bt601Transform& FrameConverter::transformFor(const AVFrame& frame)
{
    const bool fullRange = isFullRange(frame);
    if (!m_transform || m_transformColorspace != frame.colorspace || m_transformFullRange != fullRange) {
        double kr = 0;
        double kb = 0;
        // The result needs no check, because yuvRouteFor sends a frame here only after lumaWeights
        // accepted its colour space.
        lumaWeights(frame.colorspace, &kr, &kb);
        m_transform = std::make_unique<Bt601Transform>(kr, kb, fullRange);
        // A BT.601 source relies on zero shifts; another matrix left its own.
        m_lumaShifts.clear();
        m_transformColorspace = frame.colorspace;
        m_transformFullRange = fullRange;
    }
    return *m_transform;
}

bool FrameConverter::swscaleToYuv420(const AVFrame& frame, ConvertedFrame& out)
{
    const QSize size(frame.width, frame.height);
    PaddedLayout layout;
    if (!layout.compute(AV_PIX_FMT_YUV420P, size))
        return fail(QStringLiteral("cannot lay out a %1x%2 YUV 4:2:0 picture").arg(size.width()).arg(size.height()));
    // The scratch buffer only grows, so a smaller picture uses the front of it. The plane pointers
    // are taken after this, as a resize may move the data.
    if (m_yuvScratch.size() < layout.bufferSize())
        m_yuvScratch.resize(layout.bufferSize());
    uint8_t* planes[4];
    layout.planesIn(reinterpret_cast<uchar*>(m_yuvScratch.data()), planes);
    if (!m_yuvScaler.scale(frame, size, AV_PIX_FMT_YUV420P, planes, layout.lineSizes()))
        return fail(QStringLiteral("cannot convert a picture to YUV 4:2:0"));
    TightYuv420 target(m_pool, size);
    target.copyFrom(planes, layout.lineSizes());
    out.yuv = target.frame;
    return true;
}

bool FrameConverter::swscaleToRgba(const AVFrame& frame, ConvertedFrame& out)
{
    const QSize size(frame.width, frame.height);
    PaddedLayout layout;
    if (!layout.compute(AV_PIX_FMT_RGBA, size))
        return fail(QStringLiteral("cannot lay out a %1x%2 RGBA picture").arg(size.width()).arg(size.height()));
    const BufferPool::Image target = m_pool.takeImage(layout, size, QImage::Format_RGBA8888);
    // RGBA is a packed format, so swscale gets a single plane and the other three entries stay
    // null.
    uint8_t* planes[4] = {target.bits, nullptr, nullptr, nullptr};
    if (!m_rgbaScaler.scale(frame, size, AV_PIX_FMT_RGBA, planes, layout.lineSizes()))
        return fail(QStringLiteral("cannot convert a picture to RGBA"));
    // The image keeps the padded lines: the widget takes any bytesPerLine.
    out.rgba = target.image;
    return true;
}

void FrameConverter::noteTooSmallForYuv(const AVFrame& frame)
{
    if (m_toldTooSmallForYuv)
        return;
    m_toldTooSmallForYuv = true;
    std::fprintf(stderr,
                 "openglwidget_player: the %dx%d frame is too small for YUV 4:2:0 (2x2 at least); "
                 "showing it through the RGBA path\n",
                 frame.width, frame.height);
}

// Returns false so that a failing step can record its message and leave in one statement.
bool FrameConverter::fail(const QString& message)
{
    m_error = message;
    return false;
}
