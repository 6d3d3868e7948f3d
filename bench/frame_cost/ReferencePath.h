#pragma once

#include "FrameArrival.h"
#include "FramePath.h"

#include <memory>

class ReferenceYuvWidget;

// The plain QOpenGLWidget technique, pushed and waited for exactly like the
// library's YUV path.
class ReferencePath : public FramePath
{
public:
    explicit ReferencePath(const FrameArrival& arrival);
    ~ReferencePath() override;

    QString name() const override;
    FrameInput input() const override { return FrameInput::Yuv420; }
    void setUp(FrameRing& ring) override;
    void pushFrame(FrameRing& ring, int index) override;
    void tearDown() override;
    QString evidence() const override;

private:
    const FrameArrival& m_arrival;
    std::unique_ptr<ReferenceYuvWidget> m_widget;
    int m_repaints = 0;
    int m_swaps = 0;
    int m_timeouts = 0;
};
