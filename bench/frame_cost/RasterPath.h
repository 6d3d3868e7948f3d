#pragma once

#include "FrameArrival.h"
#include "FramePath.h"

#include <memory>

class RasterView;

// Qt's raster path: libyuv turns the frame into an RGB32 QImage, a plain
// QWidget draws it with QPainter in a synchronous repaint().
class RasterPath : public FramePath
{
public:
    explicit RasterPath(const FrameArrival& arrival);
    ~RasterPath() override;

    QString name() const override;
    FrameInput input() const override { return FrameInput::Yuv420; }
    void setUp(FrameRing& ring) override;
    void pushFrame(FrameRing& ring, int index) override;
    void tearDown() override;
    QString evidence() const override;

private:
    const FrameArrival& m_arrival;
    std::unique_ptr<RasterView> m_view;
    int m_repaints = 0;
};
