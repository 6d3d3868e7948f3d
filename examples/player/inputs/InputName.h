#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A camera's URL often carries its password: in the userinfo
// (rtsp://user:password@host/...), in the path (/user=admin&password=...) or
// in the query (?token=..., srt's passphrase=). The player shows each as ***
// wherever it names an input, so that it ends up in no log, screenshot or
// terminal.

// The input as the player's messages, status line and statistics name it.
QString inputDisplayName(const QByteArray& input);
// The passwords in `input`, as inputDisplayName() hides them.
QList<QByteArray> inputSecrets(const QByteArray& input);
// From now on FFmpeg's own log lines show each of `secrets` as *** too.
void hideInFfmpegLog(const QList<QByteArray>& secrets);
