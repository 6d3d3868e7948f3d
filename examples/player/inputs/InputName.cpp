#include "inputs/InputName.h"

#include "base/FfmpegLog.h"

#include <cctype>
#include <cstring>

namespace {

const QByteArray hidden = "***";

struct Range
{
    int start;
    int length;
};

// user:password@ at the start of the authority, which ends where this returns.
int findUserPassword(const QByteArray& url, int authorityStart, QList<Range>& secrets)
{
    int authorityEnd = url.size();
    for (const char end : {'/', '?', '#'}) {
        const int at = url.indexOf(end, authorityStart);
        if (at >= 0 && at < authorityEnd)
            authorityEnd = at;
    }
    const int userEnd = url.lastIndexOf('@', authorityEnd - 1);
    if (userEnd < authorityStart)
        return authorityEnd;
    const int passwordStart = url.indexOf(':', authorityStart);
    if (passwordStart >= 0 && passwordStart + 1 < userEnd)
        secrets.append({passwordStart + 1, userEnd - passwordStart - 1});
    return authorityEnd;
}

// A field whose name says it holds a secret: one of its words (split at
// '_', '-', '.') is or ends in one of these, whatever the case (pwd, apiKey,
// access_token). "keyframes" is not one.
bool isSecretName(const QByteArray& name)
{
    static const QByteArrayList secretWords{"password", "passwd", "passphrase", "pass", "pwd",
                                            "token",    "key",    "auth",       "secret"};
    QByteArray word;
    const QByteArray lower = name.toLower();
    for (int i = 0; i <= lower.size(); ++i) {
        const char c = i < lower.size() ? lower[i] : '\0';
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += c;
            continue;
        }
        for (const QByteArray& secret : secretWords) {
            if (word.endsWith(secret))
                return true;
        }
        word.clear();
    }
    return false;
}

// name=value fields between `start` and `end`, split at any of `separators`:
// the value of each whose name says it is a secret.
void findSecretFields(const QByteArray& url, int start, int end, const char* separators, QList<Range>& secrets)
{
    for (int fieldStart = start; fieldStart < end;) {
        int fieldEnd = fieldStart;
        while (fieldEnd < end && !std::strchr(separators, url[fieldEnd]))
            ++fieldEnd;
        const int equals = url.indexOf('=', fieldStart);
        if (equals > fieldStart && equals + 1 < fieldEnd && isSecretName(url.mid(fieldStart, equals - fieldStart)))
            secrets.append({equals + 1, fieldEnd - equals - 1});
        fieldStart = fieldEnd + 1;
    }
}

// Fields in the path (/user=admin&password=...; many cameras take them so),
// in the query (?token=...) and in the fragment. A '/' ends a path field but
// belongs to a query value (base64 tokens hold them).
void findSecretFields(const QByteArray& url, int authorityEnd, QList<Range>& secrets)
{
    int queryStart = url.indexOf('?', authorityEnd);
    const int fragmentStart = url.indexOf('#', authorityEnd);
    if (queryStart < 0 || (fragmentStart >= 0 && fragmentStart < queryStart))
        queryStart = fragmentStart >= 0 ? fragmentStart : url.size();
    findSecretFields(url, authorityEnd, queryStart, "/&;", secrets);
    findSecretFields(url, queryStart + 1, url.size(), "&;#", secrets);
}

// In the order they stand in `input`.
QList<Range> secretRanges(const QByteArray& input)
{
    QList<Range> secrets;
    const int schemeEnd = input.indexOf("://");
    if (schemeEnd <= 0)
        return secrets;
    const int authorityEnd = findUserPassword(input, schemeEnd + 3, secrets);
    findSecretFields(input, authorityEnd, secrets);
    return secrets;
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
    setFfmpegLogSecrets(secrets);
}
