/*
 * Benchmarks the reference widget by pushing YUV frames through it and waiting for each repaint.
 * setUp() creates and shows the widget, pushFrame() uploads and repaints, and tearDown() destroys
 * it. The counters outlive the widget, so evidence() still works afterwards.
 */
#include "ReferencePath.h"

#include "FrameRing.h"
#include "PathNames.h"
#include "ReferenceYuvWidget.h"
#include "WindowSetup.h"

// Keeps a reference to `arrival`, which must outlive this path.
ReferencePath::ReferencePath(const FrameArrival& arrival, ReferenceYuvWidget::Mipmaps mipmaps, PathNames::Window window)
    : m_arrival(arrival)
    , m_mipmaps(mipmaps)
    , m_window(window)
{
}

ReferencePath::~ReferencePath() = default;

QString ReferencePath::name() const
{
    return PathNames::referenceVariant(m_mipmaps, m_window);
}

void ReferencePath::setUp(FrameRing& ring)
{
    m_widget = std::make_unique<ReferenceYuvWidget>(ring.size(), m_mipmaps);
    QObject::connect(m_widget.get(), &QOpenGLWidget::frameSwapped, m_widget.get(), [this] { ++m_swaps; });
    WindowSetup::showAtSize(m_widget.get(), PathNames::windowSize(m_window, ring.size()));
    // Reset after showing, so that swaps from the window's first paints do not count as frames.
    m_repaints = 0;
    m_swaps = 0;
    m_timeouts = 0;
}

void ReferencePath::pushFrame(FrameRing& ring, int index)
{
    // The upload only replaces texture contents; the repaint below draws them.
    m_widget->upload(ring.yuv(index));
    ++m_repaints;
    if (!m_arrival.repaintGL(m_widget.get()))
        ++m_timeouts;
}

void ReferencePath::tearDown()
{
    m_widget.reset();
}

QString ReferencePath::evidence() const
{
    return QStringLiteral("%1 frameSwapped signals for %2 repaints, %3 timed out")
        .arg(m_swaps)
        .arg(m_repaints)
        .arg(m_timeouts);
}
