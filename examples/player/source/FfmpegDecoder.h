#pragma once

#include "base/FfmpegSupport.h"
#include "base/ThreadBudget.h"
#include "source/FrameSource.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

// Decodes one video stream's packets into pictures with FFmpeg, with as many
// threads as the budget gives a picture of its size. Out of sight, a live
// stream's packets are passed over rather than decoded. Fed and read from one
// thread; setInSight(), isInSight() and decodeErrorCount() from any.
class FfmpegDecoder
{
public:
    // Messages name the input `displayName`.
    FfmpegDecoder(const QString& displayName, ThreadBudget threads);

    // What the decoder is opened for.
    struct Stream
    {
        const AVCodec* codec = nullptr;
        const AVCodecParameters* parameters = nullptr;
        // From the network: a picture is worth most when it is new.
        bool network = false;
        // Cannot hold still: out of sight its packets are passed over.
        bool live = false;
    };
    // Opens a decoder (again, if one was open); false with errorString() if it cannot.
    bool open(const Stream& stream);

    enum class Fed { Taken, PassedOver, ResumedAfterGap, Failed };
    // Hands the decoder `packet`, or passes over it while a live stream is
    // out of sight and, back in sight, until the next key frame, where the
    // decoder resumes after the gap. A damaged packet costs one picture and
    // counts as taken; Failed (with errorString()) on any other error.
    Fed send(const AVPacket& packet);
    // Tells the decoder that no packet follows, so that it hands out the pictures it holds.
    void sendEnd();

    enum class Received { Picture, NeedsPacket, End, Failed };
    // The next decoded picture into `picture`; NeedsPacket when the decoder
    // wants more input, End once it has handed out everything after sendEnd().
    Received receive(AVFrame& picture);
    // Forgets what it holds, for a seek: what comes next is decoded afresh.
    void flush();

    // Passes over decoding work from the next packet on, through the codec's
    // skip_frame. All but key frames: the other packets are not sent at all,
    // and full decoding (or NonReference) resumes only at a key frame, so that
    // no picture is decoded from a reference that was passed over.
    void setSkip(DecodeSkip skip);
    // Pictures passed over for setSkip(), across every open(). Exact for the
    // packets not sent under AllButKey. Under NonReference the codec drops
    // pictures silently: a packet sent then counts once a picture of a later
    // timestamp came out while its own did not (pictures come out in
    // timestamp order), or when the stream ends without it; packets without a
    // timestamp are not counted.
    int skippedCount() const { return m_skipped.load(std::memory_order_relaxed); }

    void setInSight(bool inSight) { m_inSight.store(inSight); }
    bool isInSight() const { return m_inSight.load(); }

    QString errorString() const { return m_error; }
    // Damaged packets and pictures passed over so far, across every open().
    int decodeErrorCount() const { return m_decodeErrors.load(std::memory_order_relaxed); }

private:
    void countDecodeError() { m_decodeErrors.fetch_add(1, std::memory_order_relaxed); }
    bool fail(const QString& message);
    void applySkip(DecodeSkip skip);
    void countKeyFrameInterval(const AVPacket& packet);
    // A packet of `timestamp` went in while non-reference frames are skipped.
    void rememberSkippable(int64_t timestamp);
    // A picture of `timestamp` came out: the skippable packets before it never will.
    void settleSkippable(int64_t timestamp);
    void countSkipped(int pictures) { m_skipped.fetch_add(pictures, std::memory_order_relaxed); }

    QString m_displayName;
    ThreadBudget m_threads;
    QString m_error;
    CodecContextPtr m_context;
    bool m_live = false;
    bool m_inputDrained = false;     // told that no packet follows
    bool m_awaitingKeyFrame = false; // live: packets were passed over out of sight
    std::atomic<bool> m_inSight{true};
    std::atomic<int> m_decodeErrors{0};
    DecodeSkip m_skip = DecodeSkip::None;       // in force
    DecodeSkip m_wantedSkip = DecodeSkip::None; // asked for; differs while waiting for a key frame
    // Packets from the last key frame to the one before it; 0 until two came.
    int m_keyFrameInterval = 0;
    int m_packetsSinceKeyFrame = -1; // -1 before the first key frame
    // Sent under NonReference, not come out yet; sorted. A vector, so that
    // skipping allocates nothing once it has held its most.
    std::vector<int64_t> m_skippableTimestamps;
    std::atomic<int> m_skipped{0};
};
