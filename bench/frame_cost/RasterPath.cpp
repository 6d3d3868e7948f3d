/*
 * Converts each YUV frame on the CPU into an image owned by a plain QWidget, repaints the widget
 * and waits for the X server. The view lives from setUp() to tearDown(), and its paint counter set
 * against the path's repaint counter forms the evidence.
 */
#include "RasterPath.h"

#include "FrameRing.h"
#include "PathNames.h"
#include "WindowSetup.h"
#include "YuvConversion.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

// Draws its image 1:1; the image covers the widget, so no background is painted first.
class RasterView : public QWidget
{
public:
    explicit RasterView(QSize size)
        : m_image(size, QImage::Format_RGB32)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QImage& image() { return m_image; }
    int paints() const { return m_paints; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_image);
        ++m_paints;
    }

private:
    QImage m_image;
    int m_paints = 0;
};

RasterPath::RasterPath(const FrameArrival& arrival)
    : m_arrival(arrival)
{
}

// Defined here because destroying the view needs the complete RasterView type, which only this
// source file has.
RasterPath::~RasterPath() = default;

QString RasterPath::name() const
{
    return QString::fromLatin1(PathNames::raster);
}

void RasterPath::setUp(FrameRing& ring)
{
    m_view = std::make_unique<RasterView>(ring.size());
    WindowSetup::showAtSize(m_view.get(), ring.size());
    m_repaints = 0;
}

void RasterPath::pushFrame(FrameRing& ring, int index)
{
    // Writes straight into the view's own image, so no new image is needed per frame.
    YuvConversion::toRgb32(ring.yuv(index), m_view->image());
    // repaint() paints before it returns, where update() would leave the painting to the event
    // loop, after the timed call.
    m_view->repaint();
    ++m_repaints;
    m_arrival.roundTrip();
}

QString RasterPath::evidence() const
{
    // Reports 0 paint events when there is no view, before setUp() or after tearDown().
    return QStringLiteral("%1 paint events for %2 repaints").arg(m_view ? m_view->paints() : 0).arg(m_repaints);
}

void RasterPath::tearDown()
{
    m_view.reset();
}
