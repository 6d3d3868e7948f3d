/*
 * Routes FFmpeg's log through one callback that filters by level, replaces the secrets and then
 * either stores the line or prints it to stderr. The secrets are shared by all threads under a
 * mutex, while the holder is a per-thread pointer, so holding on one thread leaves the others
 * printing.
 */
#include "base/FfmpegLog.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QRegularExpression>

#include <cstdio>
#include <mutex>

namespace {

const QByteArray hidden = "***";

std::mutex secretsMutex;
QList<QByteArray> logSecrets;
thread_local HeldFfmpegLog* heldHere = nullptr;

void logThroughPlayer(void* object, int level, const char* format, va_list arguments)
{
    // FFmpeg's levels grow with verbosity, and a custom callback has to apply the limit itself.
    if (level > av_log_get_level())
        return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    QByteArray text(line);
    {
        const std::lock_guard<std::mutex> lock(secretsMutex);
        for (const QByteArray& secret : logSecrets)
            text.replace(secret, hidden);
    }
    if (heldHere)
        heldHere->hold(level, text);
    else
        std::fputs(text.constData(), stderr);
}

void installCallback()
{
    // Both entry points come here, in either order and from any thread; the callback is set once.
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(logThroughPlayer); });
}

} // namespace

void setFfmpegLogSecrets(const QList<QByteArray>& secrets)
{
    {
        const std::lock_guard<std::mutex> lock(secretsMutex);
        logSecrets = secrets;
    }
    installCallback();
}

HeldFfmpegLog::HeldFfmpegLog()
{
    installCallback();
    heldHere = this;
}

HeldFfmpegLog::~HeldFfmpegLog()
{
    heldHere = nullptr;
}

QString HeldFfmpegLog::lastError() const
{
    static const QRegularExpression prefix(QStringLiteral("^(\\[[^\\]]*\\] )+"));
    // Searches from the newest line back; lower levels are more serious, so fatal lines count too.
    for (auto line = m_lines.crbegin(); line != m_lines.crend(); ++line) {
        if (line->first <= AV_LOG_ERROR)
            return QString::fromUtf8(line->second).remove(prefix).trimmed();
    }
    return {};
}

void HeldFfmpegLog::print()
{
    for (const auto& [level, line] : m_lines)
        std::fputs(line.constData(), stderr);
    m_lines.clear();
}
