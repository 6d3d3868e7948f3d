#pragma once

#include "FrameArrival.h"
#include "FramePath.h"
#include "LibraryApi.h"
#include "PathNames.h"

#include <QImage>

class QOpenGLWidget;
class QWidget;

// A widget from createOpenGLWidget() in a window of the frame's size (or of
// half of it), driven through the library's exported functions.
class LibraryWidgetPath : public FramePath
{
public:
    explicit LibraryWidgetPath(const FrameArrival& arrival, const LibraryApi& api = LibraryApi::linked(),
                               PathNames::Window window = PathNames::Window::FrameSize);

    void setUp(FrameRing& ring) override;
    void tearDown() override;
    QString evidence() const override;

protected:
    QWidget* widget() const { return m_widget; }
    const LibraryApi& api() const { return m_api; }
    PathNames::Window window() const { return m_window; }
    // Repaints and waits until the frame is in the window (FrameArrival).
    void present();

private:
    const FrameArrival& m_arrival;
    const LibraryApi m_api;
    const PathNames::Window m_window;
    QWidget* m_widget = nullptr;
    QOpenGLWidget* m_glWidget = nullptr;
    int m_repaints = 0;
    int m_swaps = 0;
    int m_timeouts = 0;
};

// refreshYUV420Image, with or without the repaint that shows the frame.
class LibraryYuvPath : public LibraryWidgetPath
{
public:
    enum class Mode { RefreshAndRepaint, RefreshOnly };
    LibraryYuvPath(const FrameArrival& arrival, Mode mode, const LibraryApi& api = LibraryApi::linked(),
                   PathNames::Window window = PathNames::Window::FrameSize);

    QString name() const override;
    FrameInput input() const override { return FrameInput::Yuv420; }
    void pushFrame(FrameRing& ring, int index) override;

private:
    Mode m_mode;
};

// refreshRGBAImage with RGBA8888 images, either ready-made or converted from
// the YUV frame on the CPU first, as a host without a YUV path would do.
class LibraryRgbaPath : public LibraryWidgetPath
{
public:
    enum class Source { Rgba8888, ConvertedFromYuv };
    LibraryRgbaPath(const FrameArrival& arrival, Source source);

    QString name() const override;
    FrameInput input() const override;
    void setUp(FrameRing& ring) override;
    void pushFrame(FrameRing& ring, int index) override;

private:
    Source m_source;
    QImage m_converted;
};

// refreshRGBAImage alone with the ring's pictures in one image format.
class LibraryRgbaRefreshPath : public LibraryWidgetPath
{
public:
    LibraryRgbaRefreshPath(const FrameArrival& arrival, const PathNames::RgbaRefresh& refresh);

    QString name() const override;
    FrameInput input() const override { return FrameInput::Rgba; }
    void setUp(FrameRing& ring) override;
    void pushFrame(FrameRing& ring, int index) override;

private:
    const PathNames::RgbaRefresh& m_refresh;
};

// PlayerGLWidget::testShowYUV420Image: CPU conversion to YUV, upload, repaint.
class LibraryTestShowPath : public LibraryWidgetPath
{
public:
    explicit LibraryTestShowPath(const FrameArrival& arrival);

    QString name() const override;
    FrameInput input() const override { return FrameInput::Rgba; }
    // Its per-pixel conversion makes a frame cost tens to hundreds of ms.
    int frameCount(int requested) const override;
    void pushFrame(FrameRing& ring, int index) override;
};
