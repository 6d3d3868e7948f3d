#pragma once

#include "source/CameraStream.h"
#include "source/Trouble.h"

#include <QString>

#include <chrono>

struct AVFrame;

// The clock of SourceFrame::sentNanoseconds.
inline qint64 steadyClockNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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
    // Live only: when the picture left a sender that began sending as the
    // connection opened (ffmpeg -re to a listening URL), on the steady clock
    // in nanoseconds; 0 when unknown. What the latency figures start from.
    qint64 sentNanoseconds = 0;
    // The picture comes after a gap (the source held still, or passed over
    // pictures, while out of sight): the clock starts again from it.
    bool afterGap = false;
    // The first picture of a camera's other stream, switched to (StreamPair):
    // when the switch began, on the steady clock; 0 for any other picture.
    qint64 switchStartNanoseconds = 0;
};

// Whether a source's pictures come in: a network source may not answer, or lose its signal.
enum class LinkState { Playing, Connecting, NoSignal, Reconnecting };

// A network source's link, and why it has no pictures when it has none.
struct LinkStatus
{
    LinkState state = LinkState::Playing;
    Trouble trouble = Trouble::None; // of the last attempt; None while playing
    // The attempt to connect under way or next, from 1 in each spell of
    // trouble; 0 while playing.
    int attempt = 0;
    // When the next attempt starts, on the steady clock; 0 while one is under way.
    qint64 nextAttemptNanoseconds = 0;
};

// Which stream of a source with a sub-stream beside its main one plays, and
// how long each played; a source with one stream is not `paired`.
struct StreamUse
{
    bool paired = false;
    CameraStream playing = CameraStream::Main;
    double mainSeconds = 0.0;
    double subSeconds = 0.0;
    // The stream wanted, while it fails and the other plays in its place: why.
    Trouble failedTrouble = Trouble::None;
};

// How much of its work a decoder passes over while its pictures come late:
// none, the pictures no other picture is decoded from, or all but key frames.
enum class DecodeSkip { None, NonReference, AllButKey };

// Where the player's pictures come from: a decoded file, a network stream or a
// generated pattern. Read from one thread at a time; interrupt(), isLive(),
// linkStatus(), setInSight() and the counts may be asked from any.
class FrameSource
{
public:
    virtual ~FrameSource() = default;

    // Makes a read that waits on its input (a stalled network, a reconnect
    // delay) give up at once, and every later read fail.
    virtual void interrupt() {}
    // A stream that plays in real time and cannot seek: its pictures do not wait for
    // the GUI side, and play a bounded delay behind the newest (FrameMailbox).
    virtual bool isLive() const { return false; }
    virtual LinkStatus linkStatus() const { return {}; }
    LinkState linkState() const { return linkStatus().state; }
    // Times a lost stream was opened again.
    virtual int reconnectCount() const { return 0; }
    // Whether anyone sees the pictures; from any thread. Out of sight, a
    // source decodes nothing: a file holds still, a live stream keeps its
    // connection and reads on, and starts decoding again at the key frame
    // after it comes back.
    virtual void setInSight(bool inSight) { (void)inSight; }
    // While not playing, the attempt under way or next (from 1); 0 when not known.
    int reconnectAttempt() const { return linkStatus().attempt; }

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

    // What the decoder is to pass over from the next picture on; from the
    // reading thread. Leaving AllButKey takes effect at the next key frame.
    virtual void setDecodeSkip(DecodeSkip skip) { (void)skip; }
    // Pictures the decoder passed over for setDecodeSkip() so far; from any thread.
    virtual int skippedCount() const { return 0; }

    // A source with a sub-stream plays its main stream only while its
    // pictures are wanted at full size (a tile shown alone); from the GUI thread.
    virtual void setFullSizeWanted(bool fullSize) { (void)fullSize; }
    // Once a second from the GUI thread: a source with a sub-stream turns to
    // its other stream while the one playing keeps failing.
    virtual void checkStreams() {}
    virtual StreamUse streamUse() const { return {}; }
};
