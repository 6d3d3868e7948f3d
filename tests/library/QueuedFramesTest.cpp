// A decoder thread hands frames to the GUI thread through a queued signal, as
// hosts do: the frame must arrive, with its planes shared rather than copied.
#include "GLTestSupport.h"
#include "LogCapture.h"
#include "YuvTestSupport.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QObject>
#include <QWidget>

#include <thread>

namespace {

class Decoder : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void frameDecoded(Image_YUV420P frame);
};

} // namespace

TEST(QueuedFrames, ADecoderThreadHandsFramesToTheGuiThread)
{
    LogCapture log;
    QWidget* widget = createOpenGLWidget(nullptr);
    const auto window = showInWindow(widget, { 64, 48 });

    Decoder decoder;
    const char* receivedY = nullptr;
    int received = 0;
    QObject::connect(&decoder, &Decoder::frameDecoded, widget, [&](Image_YUV420P frame) {
        receivedY = frame.yData.constData();
        ++received;
        refreshYUV420Image(widget, &frame);
    }, Qt::QueuedConnection);

    const char* decodedY = nullptr;
    std::thread worker([&] {
        Image_YUV420P frame = uniformFrame(8, 8, 76, 85, 255);
        decodedY = frame.yData.constData();
        Q_EMIT decoder.frameDecoded(frame);
    });
    worker.join();
    processEvents();

    ASSERT_EQ(received, 1);
    EXPECT_EQ(receivedY, decodedY) << "the Y plane was copied on its way";
    EXPECT_TRUE(pixelNear(grab(widget), { 32, 24 }, QColor(255, 0, 1), 1));
    EXPECT_TRUE(log.errors().empty()) << log.dump();
    destroyOpenGLWidget(widget);
}

#include "QueuedFramesTest.moc"
