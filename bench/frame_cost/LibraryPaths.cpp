/*
 * Drives the library's widget through several kinds of refresh call. The base class creates the
 * widget, shows it, counts repaints and swaps, and destroys it; subclasses supply pushFrame() and
 * call present() when the frame's way to the window belongs to the cost. Those that leave it out
 * measure the refresh call alone.
 */
#include "LibraryPaths.h"

#include "FrameRing.h"
#include "PathNames.h"
#include "WindowSetup.h"
#include "YuvConversion.h"

#include "GLWidget/PlayerGLWidget.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QOpenGLWidget>

#include <algorithm>

// Only a reference to arrival is kept, so it must outlive the path; the function table is copied.
LibraryWidgetPath::LibraryWidgetPath(const FrameArrival& arrival, const LibraryApi& api, PathNames::Window window)
    : m_arrival(arrival)
    , m_api(api)
    , m_window(window)
{
}

void LibraryWidgetPath::setUp(FrameRing& ring)
{
    // The widget must be refreshed and destroyed through the same table that created it, as the
    // table may belong to a separately loaded library.
    m_widget = m_api.create(nullptr);
    m_glWidget = qobject_cast<QOpenGLWidget*>(m_widget);
    // The widget is also the connection's context object, so the connection ends when the widget
    // is destroyed.
    QObject::connect(m_glWidget, &QOpenGLWidget::frameSwapped, m_glWidget, [this] { ++m_swaps; });
    WindowSetup::showAtSize(m_widget, PathNames::windowSize(m_window, ring.size()));
    // Cleared after the window is shown, so swaps counted while it opened are dropped. The warm-up
    // frames do count.
    m_repaints = 0;
    m_swaps = 0;
    m_timeouts = 0;
}

void LibraryWidgetPath::tearDown()
{
    m_api.destroy(m_widget);
    m_widget = nullptr;
    m_glWidget = nullptr;
}

QString LibraryWidgetPath::evidence() const
{
    // Paths that never call present() have nothing to report.
    if (m_repaints == 0)
        return QString();
    return QStringLiteral("%1 frameSwapped signals for %2 repaints, %3 timed out")
        .arg(m_swaps)
        .arg(m_repaints)
        .arg(m_timeouts);
}

void LibraryWidgetPath::present()
{
    ++m_repaints;
    // A timeout is only counted; the frame still gets its time recorded.
    if (!m_arrival.repaintGL(m_glWidget))
        ++m_timeouts;
}

LibraryYuvPath::LibraryYuvPath(const FrameArrival& arrival, Mode mode, const LibraryApi& api,
                               PathNames::Window window)
    : LibraryWidgetPath(arrival, api, window)
    , m_mode(mode)
{
}

QString LibraryYuvPath::name() const
{
    if (m_mode == Mode::RefreshOnly)
        return QString::fromLatin1(PathNames::libraryYuvRefresh);
    return PathNames::yuvRepaint(api().name, window());
}

void LibraryYuvPath::pushFrame(FrameRing& ring, int index)
{
    // Picks the ring's non-const overload, because the exported function takes a pointer to a
    // mutable frame.
    api().refreshYuv(widget(), &ring.yuv(index));
    if (m_mode == Mode::RefreshAndRepaint)
        present();
}

// Keeps the default linked table: pushFrame() calls the linked refreshRGBAImage directly, so the
// widget must come from that library too.
LibraryRgbaPath::LibraryRgbaPath(const FrameArrival& arrival, Source source)
    : LibraryWidgetPath(arrival)
    , m_source(source)
{
}

QString LibraryRgbaPath::name() const
{
    return QString::fromLatin1(m_source == Source::Rgba8888 ? PathNames::libraryRgba
                                                            : PathNames::libraryRgbaConverted);
}

FrameInput LibraryRgbaPath::input() const
{
    // The converted variant starts from a YUV frame, so it is grouped with the YUV paths although
    // it uploads RGBA.
    return m_source == Source::Rgba8888 ? FrameInput::Rgba : FrameInput::Yuv420;
}

void LibraryRgbaPath::setUp(FrameRing& ring)
{
    LibraryWidgetPath::setUp(ring);
    // Allocated once per set-up and overwritten by each frame, which keeps the allocation out of
    // the timing.
    if (m_source == Source::ConvertedFromYuv)
        m_converted = QImage(ring.size(), QImage::Format_RGBA8888);
}

void LibraryRgbaPath::pushFrame(FrameRing& ring, int index)
{
    if (m_source == Source::ConvertedFromYuv) {
        // The conversion runs inside pushFrame() on purpose, as part of this variant's cost.
        YuvConversion::toRgba8888(ring.yuv(index), m_converted);
        refreshRGBAImage(widget(), m_converted);
    } else {
        // A shallow copy: the exported function takes a non-const reference.
        QImage image = ring.rgba(index);
        refreshRGBAImage(widget(), image);
    }
    present();
}

// The entry is held by reference and must outlive the path, as those in PathNames::rgbaRefreshes
// do.
LibraryRgbaRefreshPath::LibraryRgbaRefreshPath(const FrameArrival& arrival, const PathNames::RgbaRefresh& refresh)
    : LibraryWidgetPath(arrival)
    , m_refresh(refresh)
{
}

QString LibraryRgbaRefreshPath::name() const
{
    return QString::fromLatin1(m_refresh.path);
}

void LibraryRgbaRefreshPath::setUp(FrameRing& ring)
{
    LibraryWidgetPath::setUp(ring);
    // Converting the ring is set-up, not part of any timed frame.
    ring.image(0, m_refresh.format);
}

void LibraryRgbaRefreshPath::pushFrame(FrameRing& ring, int index)
{
    // A shallow copy: the exported function takes a non-const reference.
    QImage image = ring.image(index, m_refresh.format);
    // No present() follows, so the time covers the call without a requested repaint.
    refreshRGBAImage(widget(), image);
}

LibraryTestShowPath::LibraryTestShowPath(const FrameArrival& arrival)
    : LibraryWidgetPath(arrival)
{
}

QString LibraryTestShowPath::name() const
{
    return QString::fromLatin1(PathNames::libraryTestShow);
}

int LibraryTestShowPath::frameCount(int requested) const
{
    // A thirtieth of the request but at least 5: 300 gives 10, 90 gives 5.
    return std::max(5, requested / 30);
}

void LibraryTestShowPath::pushFrame(FrameRing& ring, int index)
{
    // This method is not in the function table, so it is called on the widget class itself.
    qobject_cast<PlayerGLWidget*>(widget())->testShowYUV420Image(ring.rgba(index));
    present();
}
