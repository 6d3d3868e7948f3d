#pragma once

#include "convert/ConvertedFrame.h"
#include "source/FfmpegSource.h"
#include "PlayerRun.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

// Lets GoogleTest print the helpers' messages as text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

// A clip made by the ffmpeg tool, decoded the way the player decodes it, with
// FFmpeg's accurate RGB conversion of each picture as the reference.
class ReferenceClip
{
public:
    // `encoding` are ffmpeg's arguments that make the clip (inputs, filters,
    // codec, tags). False with `error` when either ffmpeg run or the decoder fails.
    bool make(const ClipMaker& maker, const QString& name, const QStringList& encoding, QString* error);

    // Moves to the next picture; false at the end of the clip.
    bool next(QString* error);
    const AVFrame& picture() const { return *m_picture; }
    // FFmpeg's RGB24 conversion of the current picture.
    QImage reference() const;

private:
    std::unique_ptr<FfmpegSource> m_source;
    const AVFrame* m_picture = nullptr;
    QByteArray m_referenceBytes;
    int m_index = -1;
};

// The colour the widget shows at (x, y): the RGBA pixel, or the YUV samples
// through the widget's full-range BT.601 conversion.
QColor shownColour(const ConvertedFrame& frame, int x, int y);

// Empty when every pixel lies within `tolerance` of `reference` per channel;
// otherwise names the first pixel that does not.
QString compareWithReference(const ConvertedFrame& frame, const QImage& reference, int tolerance);

// Empty when the frame has `size` and, on the YUV path, tight planes with
// FFmpeg's rounded-up chroma size; otherwise says what is wrong.
QString checkLayout(const ConvertedFrame& frame, QSize size);

const char* pathChoiceName(PathChoice choice);
