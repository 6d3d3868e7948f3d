#pragma once

#include "base/FfmpegSupport.h"
#include "source/FrameSource.h"

#include <QImage>
#include <QSize>

// An endless animated picture: colour bars, a box sweeping across them and a
// frame counter, at a fixed frame rate. Needs a QGuiApplication for its text;
// painting on a QImage, it may run on any thread.
class TestPatternSource : public FrameSource
{
public:
    TestPatternSource(QSize size, int framesPerSecond);

    bool read(SourceFrame& frame) override;
    bool rewind() override;
    bool seek(double seconds) override;
    QString errorString() const override;
    int decodeErrorCount() const override;

private:
    void paintFrame();

    QImage m_background; // the bars, drawn once
    QImage m_canvas;     // reused for every frame
    FramePtr m_picture;  // describes m_canvas to the converter
    int m_framesPerSecond;
    qint64 m_frameIndex = 0;
};
