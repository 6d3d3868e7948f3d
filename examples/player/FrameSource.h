#pragma once

#include <QString>

struct AVFrame;

// One picture from a source, valid until the source is read again.
struct SourceFrame
{
    const AVFrame* picture = nullptr;
    double presentationSeconds = 0.0;
    double durationSeconds = 0.0;
    // How the picture is meant to be seen: turned clockwise by this many
    // degrees (0, 90, 180 or 270), each sample this many times as wide as tall.
    int clockwiseRotation = 0;
    double sampleAspectRatio = 1.0;
};

// Where the player's pictures come from: a decoded file or a generated pattern.
// Read from one thread at a time; decodeErrorCount() may be asked from any.
class FrameSource
{
public:
    virtual ~FrameSource() = default;

    // Fills `frame` with the next picture. False at the end of the source or on
    // an error, which errorString() then describes.
    virtual bool read(SourceFrame& frame) = 0;
    // Goes back to the first picture; false (with errorString()) if it cannot.
    virtual bool rewind() = 0;
    // Goes on from the first picture at or after `seconds` (a presentation
    // time as read() gives them); one that cannot seek goes on where it was.
    // False at the end of the source or on an error (errorString()).
    virtual bool seek(double seconds) = 0;
    virtual QString errorString() const = 0;
    // Damaged packets and pictures passed over so far.
    virtual int decodeErrorCount() const = 0;
};
