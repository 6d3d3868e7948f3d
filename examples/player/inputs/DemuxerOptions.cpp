#include "inputs/DemuxerOptions.h"

#include "base/FfmpegSupport.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The classes, from the format context's down through its children (the
// demuxers', the I/O context's and the protocols'), that have an option
// `key` for reading: one only for writing does nothing to an input.
void collectClassesWith(const AVClass* avClass, const char* key, std::vector<const AVClass*>& found)
{
    for (const AVOption* option = nullptr; (option = av_opt_next(&avClass, option));) {
        if (option->type != AV_OPT_TYPE_CONST && (option->flags & AV_OPT_FLAG_DECODING_PARAM)
            && std::strcmp(option->name, key) == 0) {
            found.push_back(avClass);
            break;
        }
    }
    void* iterator = nullptr;
    while (const AVClass* child = av_opt_child_class_iterate(avClass, &iterator))
        collectClassesWith(child, key, found);
}

// Sets the option on a zeroed stand-in for an object of `avClass`: a block
// that starts with the class pointer, as every FFmpeg object with options
// does, and reaches past the last option's field. FFmpeg parses the value as
// it would when opening the input.
int trySetting(const AVClass* avClass, const char* key, const char* value)
{
    size_t end = sizeof(const AVClass*);
    for (const AVOption* option = nullptr; (option = av_opt_next(&avClass, option));)
        end = std::max(end, size_t(option->offset) + 64); // no field of an option is larger
    std::vector<unsigned char> object(end, 0);
    std::memcpy(object.data(), &avClass, sizeof avClass);
    // The caller says what is wrong in one line; FFmpeg would add two of its
    // own per class. Options are checked before any other thread logs.
    const int logLevel = av_log_get_level();
    av_log_set_level(AV_LOG_QUIET);
    const int result = av_opt_set(object.data(), key, value, 0);
    av_log_set_level(logLevel);
    av_opt_free(object.data());
    return result;
}

} // namespace

QString demuxerOptionProblem(const QByteArray& key, const QByteArray& value)
{
    std::vector<const AVClass*> classes;
    collectClassesWith(avformat_get_class(), key.constData(), classes);
    if (classes.empty())
        return QStringLiteral("FFmpeg has no format or protocol option '%1'").arg(QString::fromLocal8Bit(key));
    int result = 0;
    for (const AVClass* avClass : classes) {
        result = trySetting(avClass, key.constData(), value.constData());
        if (result >= 0)
            return {};
    }
    return QStringLiteral("FFmpeg option '%1' does not take '%2': %3")
        .arg(QString::fromLocal8Bit(key), QString::fromLocal8Bit(value), ffmpegErrorText(result));
}

bool splitDemuxerOption(const QByteArray& text, QPair<QByteArray, QByteArray>& option)
{
    const int equals = text.indexOf('=');
    if (equals <= 0)
        return false;
    option = {text.left(equals), text.mid(equals + 1)};
    return true;
}
