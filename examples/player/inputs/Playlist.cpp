#include "inputs/Playlist.h"

#include "inputs/InputName.h"
#include "inputs/NetworkAddress.h"

#include <QFile>

#include <utility>

namespace {

const QByteArray nameTag = "#EXTINF:";
const QByteArray optionTag = "#EXTOPT:";
const QByteArray subStreamTag = "#EXTSUB:";

// The title of "#EXTINF:-1 tvg-name="a, b",Lobby": after the first comma outside quotes.
QString entryName(const QByteArray& info)
{
    bool quoted = false;
    for (int i = 0; i < info.size(); ++i) {
        if (info[i] == '"')
            quoted = !quoted;
        else if (info[i] == ',' && !quoted)
            return QString::fromUtf8(info.mid(i + 1).trimmed());
    }
    return {};
}

bool isAbsolute(const QByteArray& location)
{
    return location.startsWith('/') || isNetworkAddress(location) || location.startsWith("file:");
}

} // namespace

bool Playlist::isPlaylistFile(const QByteArray& input)
{
    const QByteArray lower = input.toLower();
    return !isNetworkAddress(input) && (lower.endsWith(".m3u") || lower.endsWith(".m3u8"));
}

// A media playlist has #EXT-X-TARGETDURATION, a master one #EXT-X-STREAM-INF.
bool Playlist::isHlsPlaylist(const QByteArray& contents)
{
    return contents.contains("#EXT-X-");
}

bool Playlist::fail(const QString& message)
{
    // A list that is wrong somewhere is not played in part.
    m_entries.clear();
    m_error = message;
    return false;
}

bool Playlist::load(const QByteArray& path)
{
    const QString shownPath = QString::fromLocal8Bit(path);
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read the playlist '%1': %2").arg(shownPath, file.errorString()));
    const QByteArray contents = file.readAll();
    if (isHlsPlaylist(contents)) {
        m_entries = {InputEntry{path, {}, {}, {}}};
        return true;
    }
    const int slash = path.lastIndexOf('/');
    if (parse(contents, slash >= 0 ? path.left(slash + 1) : QByteArray()))
        return true;
    return fail(QStringLiteral("the playlist '%1' %2").arg(shownPath, m_error));
}

bool Playlist::parse(const QByteArray& contents, const QByteArray& folder)
{
    m_entries.clear();
    InputEntry next;
    int lineNumber = 0;
    int subStreamLine = 0;
    for (QByteArray line : contents.split('\n')) {
        ++lineNumber;
        if (lineNumber == 1 && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        line = line.trimmed();
        if (line.startsWith(nameTag)) {
            next.name = entryName(line.mid(nameTag.size()));
        } else if (line.startsWith(optionTag)) {
            QPair<QByteArray, QByteArray> option;
            if (!splitDemuxerOption(line.mid(optionTag.size()).trimmed(), option))
                return fail(QStringLiteral("has '%1' in line %2: #EXTOPT needs KEY=VALUE")
                                .arg(QString::fromUtf8(line))
                                .arg(lineNumber));
            next.options.append(option);
        } else if (line.startsWith(subStreamTag)) {
            const QByteArray subLocation = line.mid(subStreamTag.size()).trimmed();
            // Which of two the user meant cannot be guessed, nor a camera's sub-stream address.
            if (subLocation.isEmpty() || !next.subLocation.isEmpty())
                return fail(QStringLiteral("has '%1' in line %2: #EXTSUB needs one URL, once for an entry")
                                .arg(QString::fromUtf8(subStreamTag) + inputDisplayName(subLocation))
                                .arg(lineNumber));
            next.subLocation = subLocation;
            subStreamLine = lineNumber;
        } else if (!line.isEmpty() && !line.startsWith('#')) {
            // A switch plays the other stream from where it is, which only a live camera's does alike.
            if (!next.subLocation.isEmpty() && !(isNetworkAddress(line) && isNetworkAddress(next.subLocation)))
                return fail(QStringLiteral("has #EXTSUB in line %1 for an entry that is not two network streams")
                                .arg(subStreamLine));
            next.location = isAbsolute(line) ? line : folder + line;
            m_entries.append(std::exchange(next, InputEntry{}));
        }
    }
    if (!next.subLocation.isEmpty())
        return fail(QStringLiteral("has #EXTSUB in line %1 with no entry after it").arg(subStreamLine));
    if (m_entries.isEmpty())
        return fail(QStringLiteral("has no entries"));
    return true;
}
