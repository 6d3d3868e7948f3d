/*
 * Sorts FFmpeg's error codes into a few kinds of trouble and gives each kind two texts, one for
 * people and one for the statistics. A new kind needs a case in both text functions, or it comes
 * out empty.
 */
#include "source/Trouble.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

Trouble troubleOfFfmpegError(int errorCode, bool timedOut)
{
    // The timeout is tested first, so it wins over whatever code the abandoned call returned.
    if (timedOut || errorCode == AVERROR(ETIMEDOUT))
        return Trouble::NoAnswer;
    switch (errorCode) {
    case AVERROR(ECONNREFUSED):
        return Trouble::Refused;
    case AVERROR_HTTP_NOT_FOUND:
        return Trouble::NotFound;
    case AVERROR_HTTP_UNAUTHORIZED:
        return Trouble::Unauthorised;
    case AVERROR_EOF:
        return Trouble::Ended;
    case AVERROR_STREAM_NOT_FOUND:
        return Trouble::NoVideo;
    case AVERROR_DECODER_NOT_FOUND:
        return Trouble::DecodeFailed;
    // Any code without a case lands here, so the result is never None, not even for 0.
    default:
        return Trouble::Other;
    }
}

QString troubleLabel(Trouble trouble)
{
    switch (trouble) {
    case Trouble::None:
        return {};
    case Trouble::Refused:
        return QStringLiteral("connection refused");
    case Trouble::NoAnswer:
        return QStringLiteral("no answer");
    case Trouble::NotFound:
        return QStringLiteral("not found (404)");
    case Trouble::Unauthorised:
        return QStringLiteral("wrong user or password");
    case Trouble::Ended:
        return QStringLiteral("stream ended");
    case Trouble::NoVideo:
        return QStringLiteral("no video in stream");
    case Trouble::DecodeFailed:
        return QStringLiteral("cannot decode");
    case Trouble::Other:
        return QStringLiteral("stream error");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets
    // compilers warn when an enumerator lacks a case.
    return {};
}

// Keys hold no spaces, so each stays a single field value; rewording a label leaves them
// unchanged.
QString troubleKey(Trouble trouble)
{
    switch (trouble) {
    case Trouble::None:
        return {};
    case Trouble::Refused:
        return QStringLiteral("refused");
    case Trouble::NoAnswer:
        return QStringLiteral("no_answer");
    case Trouble::NotFound:
        return QStringLiteral("not_found");
    case Trouble::Unauthorised:
        return QStringLiteral("unauthorised");
    case Trouble::Ended:
        return QStringLiteral("ended");
    case Trouble::NoVideo:
        return QStringLiteral("no_video");
    case Trouble::DecodeFailed:
        return QStringLiteral("decode_failed");
    case Trouble::Other:
        return QStringLiteral("error");
    }
    return {};
}
