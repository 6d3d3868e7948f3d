#pragma once

#include "FrameArrival.h"
#include "FramePath.h"
#include "PathNames.h"
#include "ReferenceYuvWidget.h"

#include <memory>

// The plain QOpenGLWidget technique, pushed and waited for exactly like the
// library's YUV path. Its mipmaps are made the library's way unless told
// otherwise, so the two show the same picture.
class ReferencePath : public FramePath
{
public:
    explicit ReferencePath(const FrameArrival& arrival,
                           ReferenceYuvWidget::Mipmaps mipmaps = ReferenceYuvWidget::Mipmaps::CpuNeeded,
                           PathNames::Window window = PathNames::Window::FrameSize);
    ~ReferencePath() override;

    QString name() const override;
    FrameInput input() const override { return FrameInput::Yuv420; }
    void setUp(FrameRing& ring) override;
    void pushFrame(FrameRing& ring, int index) override;
    void tearDown() override;
    QString evidence() const override;

private:
    const FrameArrival& m_arrival;
    const ReferenceYuvWidget::Mipmaps m_mipmaps;
    const PathNames::Window m_window;
    std::unique_ptr<ReferenceYuvWidget> m_widget;
    int m_repaints = 0;
    int m_swaps = 0;
    int m_timeouts = 0;
};
