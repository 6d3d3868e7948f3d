#pragma once

#include "inputs/InputEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A list of cameras or files as M3U, the format camera software and IPTV
// lists use:
//
//     #EXTM3U
//     #EXTINF:-1,Lobby
//     #EXTOPT:rtsp_transport=tcp
//     #EXTSUB:rtsp://user:password@192.168.1.64:554/stream2
//     rtsp://user:password@192.168.1.64:554/stream1
//     door.mkv
//
// #EXTINF names the next entry (the text after its first comma outside
// quotes), each #EXTOPT:KEY=VALUE gives the next entry alone that FFmpeg
// option (InputEntry::options), #EXTSUB:URL gives it a smaller stream of the
// same camera (InputEntry::subLocation; one at most), a relative path is
// taken from the playlist's folder, and other lines starting with '#' and
// blank ones are skipped.
class Playlist
{
public:
    // Whether `input` names a local playlist (.m3u, .m3u8) rather than a
    // stream: a URL ending in .m3u8 is an HLS stream, which FFmpeg plays.
    static bool isPlaylistFile(const QByteArray& input);
    // Whether `contents` is an HLS playlist (it has #EXT-X- tags): a stream
    // FFmpeg plays rather than a list of inputs.
    static bool isHlsPlaylist(const QByteArray& contents);

    // Reads the playlist at `path`; false, with error() naming the file, when
    // it cannot be read, has no entry, or has a malformed #EXTOPT or #EXTSUB line. A
    // local HLS playlist is one entry: itself.
    bool load(const QByteArray& path);
    // Reads `contents` as a playlist whose relative paths start at `folder`
    // (empty, or ending in '/'); error() then says what is wrong without
    // naming a file ("has no entries").
    bool parse(const QByteArray& contents, const QByteArray& folder);

    const QList<InputEntry>& entries() const { return m_entries; }
    const QString& error() const { return m_error; }

private:
    bool fail(const QString& message);

    QList<InputEntry> m_entries;
    QString m_error;
};
