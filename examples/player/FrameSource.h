#pragma once

#include <QString>

struct AVFrame;

// One picture from a source, valid until the source is read again.
struct SourceFrame
{
    const AVFrame* picture = nullptr;
    double presentationSeconds = 0.0;
};

// Where the player's pictures come from: a decoded file or a generated pattern.
class FrameSource
{
public:
    virtual ~FrameSource() = default;

    // Fills `frame` with the next picture. False at the end of the source or on
    // an error, which errorString() then describes.
    virtual bool read(SourceFrame& frame) = 0;
    // Goes back to the first picture; false (with errorString()) if it cannot.
    virtual bool rewind() = 0;
    virtual QString errorString() const = 0;
};
