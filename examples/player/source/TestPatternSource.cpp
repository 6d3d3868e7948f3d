/*
 * Draws each picture from the frame index alone, so rewind() and seek() only have to set that
 * index. read() paints the canvas, points the caller at it and then steps the index, which keeps
 * the counter drawn in step with the time reported. The frame rate must be above zero, as it is a
 * divisor.
 */
#include "source/TestPatternSource.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

// 75% colour bars, plus white and black to show the range end points.
const std::array<QColor, 8> barColours{QColor(255, 255, 255), QColor(191, 191, 0), QColor(0, 191, 191),
                                       QColor(0, 191, 0),     QColor(191, 0, 191), QColor(191, 0, 0),
                                       QColor(0, 0, 191),     QColor(0, 0, 0)};

QImage paintBars(QSize size)
{
    QImage image(size, QImage::Format_RGBA8888);
    QPainter painter(&image);
    const int count = int(barColours.size());
    for (int i = 0; i < count; ++i) {
        // Both edges come from the same formula, so the bars meet without gaps and the last ends
        // at the full width: at 100 pixels the second bar runs from 12 to 25.
        const int left = size.width() * i / count;
        const int right = size.width() * (i + 1) / count;
        painter.fillRect(left, 0, right - left, size.height(), barColours[size_t(i)]);
    }
    return image;
}

} // namespace

TestPatternSource::TestPatternSource(QSize size, int framesPerSecond)
    : m_background(paintBars(size))
    , m_canvas(size, QImage::Format_RGBA8888)
    , m_picture(av_frame_alloc())
    , m_framesPerSecond(framesPerSecond)
{
    m_picture->format = AV_PIX_FMT_RGBA;
    m_picture->width = size.width();
    m_picture->height = size.height();
    m_picture->color_range = AVCOL_RANGE_JPEG;
    // The frame only points into m_canvas and holds no reference to it, so m_canvas must keep its
    // buffer, and a picture lasts until the next read() paints over it.
    m_picture->data[0] = m_canvas.bits();
    m_picture->linesize[0] = int(m_canvas.bytesPerLine());
}

bool TestPatternSource::read(SourceFrame& frame)
{
    paintFrame();
    frame.picture = m_picture.get();
    frame.presentationSeconds = double(m_frameIndex) / m_framesPerSecond;
    frame.durationSeconds = 1.0 / m_framesPerSecond;
    ++m_frameIndex;
    return true;
}

bool TestPatternSource::rewind()
{
    m_frameIndex = 0;
    return true;
}

bool TestPatternSource::seek(double seconds)
{
    // Rounds up to the first picture at or after the time: at 25 frames per second, 1.01 s gives
    // frame 26, at 1.04 s.
    m_frameIndex = qint64(std::ceil(seconds * m_framesPerSecond));
    return true;
}

QString TestPatternSource::errorString() const
{
    return {};
}

int TestPatternSource::decodeErrorCount() const
{
    return 0;
}

void TestPatternSource::paintFrame()
{
    const int width = m_canvas.width();
    const int height = m_canvas.height();
    QPainter painter(&m_canvas);
    painter.drawImage(0, 0, m_background);

    // A box that crosses the picture every four seconds, bouncing top to bottom.
    const int box = qMax(2, height / 6);
    const qint64 period = 4 * m_framesPerSecond;
    const qint64 phase = m_frameIndex % period;
    const int x = int((width - box) * phase / period);
    const qint64 bounce = m_frameIndex % (2 * period);
    // At 25 frames per second the period is 100. On a 640 by 360 picture, frame 125 has a box of
    // 60, phase 25 and x 145; bounce 125 folds back to 75, so y is 225.
    const qint64 downward = bounce < period ? bounce : 2 * period - bounce;
    const int y = int((height - box) * downward / period);
    painter.fillRect(x, y, box, box, QColor(255, 128, 0));

    // The counter sits on a dark band so it reads over any bar.
    const int bandHeight = qMax(2, height / 8);
    const QRect band(0, height - bandHeight, width, bandHeight);
    painter.fillRect(band, QColor(16, 16, 16));
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(qMax(1, bandHeight * 2 / 3));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, QStringLiteral("frame %1").arg(m_frameIndex));
}
