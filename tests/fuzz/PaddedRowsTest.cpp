// Images over foreign memory with rows longer than Qt's own, in formats the
// widget converts, reach the screen intact and are read within their bounds
// (the sanitizer build catches a read or write past either image).

#include "GLTestSupport.h"
#include "LogCapture.h"

#include <OpenGLWidget/OpenGLWidgetAPI.h>

#include <QWidget>

#include <vector>

namespace {

struct PaddedCase
{
    QImage::Format format;
    int padding; // bytes past Qt's own row length
};

void PrintTo(const PaddedCase& padded, std::ostream* out)
{
    *out << "format " << int(padded.format) << ", padding " << padded.padding;
}

class PaddedRows : public ::testing::TestWithParam<PaddedCase>
{
};

TEST_P(PaddedRows, ImageIsShownIntact)
{
    LogCapture log;
    QWidget* widget = createOpenGLWidget(nullptr);
    std::unique_ptr<QWidget> window = showInWindow(widget, QSize(32, 32));

    const QImage reference = solidImage(QSize(7, 7), QColor(200, 40, 90), GetParam().format);
    const int stride = reference.bytesPerLine() + GetParam().padding;
    // Exactly the rows, so anything read past the last one leaves the buffer.
    std::vector<uchar> memory(std::size_t(stride) * reference.height() - GetParam().padding, 0);
    for (int y = 0; y < reference.height(); ++y)
        std::copy_n(reference.constScanLine(y), reference.bytesPerLine(), memory.data() + y * stride);
    QImage padded(memory.data(), reference.width(), reference.height(), stride, GetParam().format);

    refreshRGBAImage(widget, padded);
    const QImage shown = grab(widget);
    EXPECT_TRUE(pixelNear(shown, QPoint(16, 16), QColor(200, 40, 90)));
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

INSTANTIATE_TEST_SUITE_P(ConvertedFormats, PaddedRows,
                         ::testing::Values(PaddedCase { QImage::Format_RGBX8888, 7 },
                                           PaddedCase { QImage::Format_RGBX8888, 8 },
                                           PaddedCase { QImage::Format_RGB32, 4 },
                                           PaddedCase { QImage::Format_ARGB32, 12 },
                                           PaddedCase { QImage::Format_RGB888, 3 }));

} // namespace
