/*
 * Makes clips with the ffmpeg tool and measures converted frames against FFmpeg's own RGB version
 * of them. make() must succeed first: it leaves the first picture loaded, and next() moves the
 * decoder and the index into the raw reference together, so picture() and reference() stay on the
 * same picture. The two checking functions return an empty string for success; checkLayout()
 * belongs before compareWithReference(), which indexes the planes without testing their lengths.
 */
#include "ConverterCheck.h"

#include <QColor>
#include <QFile>

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

int toByte(double value)
{
    // Rounds before clamping, so 254.6 becomes 255, while results outside the byte range, such as
    // 306 or -21, end at 255 or 0.
    return std::clamp(int(std::lround(value)), 0, 255);
}

QString colourText(const QColor& colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

} // namespace

bool ReferenceClip::make(const ClipMaker& maker, const QString& name, const QStringList& encoding, QString* error)
{
    const QString clip = maker.make(name + QStringLiteral(".mkv"), encoding, error);
    if (clip.isEmpty())
        return false;
    // The reference is decoded from the finished clip, not from the original filter graph, so
    // losses from encoding are in both pictures and do not count against the converter.
    const QString reference = maker.make(name + QStringLiteral(".rgb"),
                                         {QStringLiteral("-i"), clip, QStringLiteral("-pix_fmt"),
                                          QStringLiteral("rgb24"), QStringLiteral("-sws_flags"),
                                          QStringLiteral("accurate_rnd+full_chroma_int"), QStringLiteral("-f"),
                                          QStringLiteral("rawvideo")},
                                         error);
    if (reference.isEmpty())
        return false;
    QFile file(reference);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + reference;
        return false;
    }
    m_referenceBytes = file.readAll();
    m_source = std::make_unique<FfmpegSource>(QFile::encodeName(clip));
    if (!m_source->open()) {
        *error = m_source->errorString();
        return false;
    }
    return next(error);
}

bool ReferenceClip::next(QString* error)
{
    SourceFrame frame;
    if (!m_source->read(frame)) {
        *error = m_source->errorString();
        return false;
    }
    m_picture = frame.picture;
    ++m_index;
    // Raw rgb24 has no padding, so a 96 x 64 picture takes 18432 bytes and the one with index 1
    // needs 36864 in the file. The index starts at -1 and is 0 after the first read. Widening
    // before multiplying keeps large products out of int.
    const qsizetype pictureBytes = qsizetype(m_picture->width) * m_picture->height * 3;
    if (m_referenceBytes.size() < (m_index + 1) * pictureBytes) {
        *error = QStringLiteral("the reference holds fewer pictures than the clip");
        return false;
    }
    return true;
}

QImage ReferenceClip::reference() const
{
    const qsizetype pictureBytes = qsizetype(m_picture->width) * m_picture->height * 3;
    const auto* bytes = reinterpret_cast<const uchar*>(m_referenceBytes.constData() + m_index * pictureBytes);
    // The line length is given because QImage otherwise expects lines aligned to 4 bytes, and 333
    // * 3 = 999 is not. The constructor only wraps the bytes; copy() makes the image independent
    // of this object.
    return QImage(bytes, m_picture->width, m_picture->height, m_picture->width * 3, QImage::Format_RGB888).copy();
}

QColor shownColour(const ConvertedFrame& frame, int x, int y)
{
    if (frame.path == PushPath::Rgba)
        return frame.rgba.pixelColor(x, y);
    const Image_YUV420P& yuv = frame.yuv;
    // Chroma is rounded up here: a 37 x 25 frame has 19 x 13 samples, and pixel (36, 24) uses
    // index 12 * 19 + 18 = 246, the last of 247.
    const int chromaWidth = (yuv.width + 1) / 2;
    const int chromaIndex = (y / 2) * chromaWidth + x / 2;
    const double luma = uchar(yuv.yData.at(y * yuv.width + x));
    const double u = uchar(yuv.uData.at(chromaIndex)) - 128.0;
    const double v = uchar(yuv.vData.at(chromaIndex)) - 128.0;
    return QColor(toByte(luma + 1.402 * v), toByte(luma - 0.344 * u - 0.714 * v), toByte(luma + 1.772 * u));
}

QString compareWithReference(const ConvertedFrame& frame, const QImage& reference, int tolerance)
{
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const QColor expected = reference.pixelColor(x, y);
            const QColor seen = shownColour(frame, x, y);
            // The worst channel decides, so an error in one colour cannot be averaged away by the
            // other two.
            const int distance = std::max({std::abs(seen.red() - expected.red()),
                                           std::abs(seen.green() - expected.green()),
                                           std::abs(seen.blue() - expected.blue())});
            if (distance > tolerance)
                return QStringLiteral("pixel (%1, %2) of %3x%4 via '%5' is %6, FFmpeg makes it %7")
                    .arg(x)
                    .arg(y)
                    .arg(reference.width())
                    .arg(reference.height())
                    .arg(frame.route, colourText(seen), colourText(expected));
        }
    }
    return {};
}

QString checkLayout(const ConvertedFrame& frame, QSize size)
{
    if (frame.size() != size)
        return QStringLiteral("the frame is %1x%2, the picture %3x%4")
            .arg(frame.size().width())
            .arg(frame.size().height())
            .arg(size.width())
            .arg(size.height());
    if (frame.path == PushPath::Rgba)
        return frame.rgba.format() == QImage::Format_RGBA8888 ? QString() : QStringLiteral("not RGBA8888");
    // The lengths must match exactly: 37 x 25 needs 925 luma bytes and 19 * 13 = 247 for each
    // chroma plane, so padded rows are reported too.
    const qsizetype chroma = qsizetype((size.width() + 1) / 2) * ((size.height() + 1) / 2);
    const qsizetype luma = qsizetype(size.width()) * size.height();
    if (frame.yuv.yData.size() != luma || frame.yuv.uData.size() != chroma || frame.yuv.vData.size() != chroma)
        return QStringLiteral("planes of %1, %2, %3 bytes; %4, %5, %5 expected")
            .arg(frame.yuv.yData.size())
            .arg(frame.yuv.uData.size())
            .arg(frame.yuv.vData.size())
            .arg(luma)
            .arg(chroma);
    return {};
}

const char* pathChoiceName(PathChoice choice)
{
    switch (choice) {
    case PathChoice::Auto:
        return "auto";
    case PathChoice::Yuv420:
        return "yuv";
    case PathChoice::Rgba:
        return "rgba";
    }
    // Reached only by a value that is none of the enumerators handled above.
    return "?";
}
