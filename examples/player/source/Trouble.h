#pragma once

#include <QString>

// Why a network source shows no pictures, from FFmpeg's error codes.
enum class Trouble {
    None,
    Refused,      // nothing listens there
    NoAnswer,     // the host took the connection, or not even that, and sent nothing in time
    NotFound,     // HTTP or RTSP 404: a wrong path
    Unauthorised, // HTTP or RTSP 401: a wrong or missing user or password
    Ended,        // the stream ended
    NoVideo,      // the stream holds no video (sound only, say)
    DecodeFailed, // no decoder for it, or nothing in it decodes
    Other         // any other error; the source's error string says which
};

// The trouble an FFmpeg error code names; `timedOut`: the call gave up waiting.
Trouble troubleOfFfmpegError(int errorCode, bool timedOut);
// A few plain words for a tile and for stderr ("connection refused").
QString troubleLabel(Trouble trouble);
// One word for --stats' state= field ("refused").
QString troubleKey(Trouble trouble);
