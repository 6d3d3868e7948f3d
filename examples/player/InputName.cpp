/*
 * Finds the passwords in a URL and keeps them out of what is shown and logged. secretRanges
 * locates them as byte ranges; inputDisplayName masks those ranges, while inputSecrets copies
 * their text for hideInFfmpegLog, whose callback masks it in each message. The callback and the
 * setter share the list of secrets under one mutex, since FFmpeg can log from several threads.
 */
#include "InputName.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <mutex>

namespace {

const QByteArray hidden = "***";

struct Range
{
    int start;
    int length;
};

// user:password@ at the start of the authority.
void findUserPassword(const QByteArray& url, int authorityStart, QList<Range>& secrets)
{
    int authorityEnd = url.size();
    for (const char end : {'/', '?', '#'}) {
        const int at = url.indexOf(end, authorityStart);
        if (at >= 0 && at < authorityEnd)
            authorityEnd = at;
    }
    // The last '@' before the path counts, so a password with an '@' in it is covered whole.
    const int userEnd = url.lastIndexOf('@', authorityEnd - 1);
    if (userEnd < authorityStart)
        return;
    const int passwordStart = url.indexOf(':', authorityStart);
    if (passwordStart >= 0 && passwordStart + 1 < userEnd)
        secrets.append({passwordStart + 1, userEnd - passwordStart - 1});
}

// ?passphrase=...&password=...
void findPasswordParameters(const QByteArray& url, QList<Range>& secrets)
{
    const int queryStart = url.indexOf('?');
    if (queryStart < 0)
        return;
    int queryEnd = url.indexOf('#', queryStart);
    if (queryEnd < 0)
        queryEnd = url.size();
    for (int fieldStart = queryStart + 1; fieldStart < queryEnd;) {
        int fieldEnd = url.indexOf('&', fieldStart);
        if (fieldEnd < 0 || fieldEnd > queryEnd)
            fieldEnd = queryEnd;
        const int equals = url.indexOf('=', fieldStart);
        // The '=' found may belong to a later field when this one has none; the second test
        // rejects that, and empty values too. Names match in any case.
        if (equals > fieldStart && equals + 1 < fieldEnd
            && url.mid(fieldStart, equals - fieldStart).toLower().contains("pass"))
            secrets.append({equals + 1, fieldEnd - equals - 1});
        fieldStart = fieldEnd + 1;
    }
}

// In the order they stand in `input`.
QList<Range> secretRanges(const QByteArray& input)
{
    QList<Range> secrets;
    const int schemeEnd = input.indexOf("://");
    // Without a scheme the input is taken as a plain name with nothing to hide.
    if (schemeEnd <= 0)
        return secrets;
    findUserPassword(input, schemeEnd + 3, secrets);
    findPasswordParameters(input, secrets);
    return secrets;
}

std::mutex logMutex;
QList<QByteArray> logSecrets;

void logHidingSecrets(void* object, int level, const char* format, va_list arguments)
{
    // FFmpeg hands a custom callback messages of every level, so the filtering is done here.
    if (level > av_log_get_level())
        return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    QByteArray text(line);
    std::lock_guard<std::mutex> lock(logMutex);
    for (const QByteArray& secret : logSecrets)
        text.replace(secret, hidden);
    std::fputs(text.constData(), stderr);
}

} // namespace

QString inputDisplayName(const QByteArray& input)
{
    QByteArray shown = input;
    const QList<Range> secrets = secretRanges(input);
    // From the last, so that the earlier ranges stay where they are.
    for (auto range = secrets.crbegin(); range != secrets.crend(); ++range)
        shown.replace(range->start, range->length, hidden);
    return QString::fromLocal8Bit(shown);
}

QList<QByteArray> inputSecrets(const QByteArray& input)
{
    QList<QByteArray> secrets;
    for (const Range& range : secretRanges(input))
        secrets.append(input.mid(range.start, range.length));
    return secrets;
}

void hideInFfmpegLog(const QList<QByteArray>& secrets)
{
    if (secrets.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> lock(logMutex);
        // Set before the callback is installed, so its first message is already masked. The new
        // list replaces the old one.
        logSecrets = secrets;
    }
    av_log_set_callback(logHidingSecrets);
}
