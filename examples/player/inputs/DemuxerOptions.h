#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// FFmpeg format and protocol options (rtsp_transport=tcp, buffer_size=...)
// for opening an input, KEY=VALUE in the order given: a later one of the same
// key overrides an earlier one.
using DemuxerOptions = QList<QPair<QByteArray, QByteArray>>;

// What is wrong with giving FFmpeg option `key` the value `value` when it
// opens an input: a key that no demuxer, protocol or the format context
// knows, or a value none of those that know it takes. Empty when nothing is.
QString demuxerOptionProblem(const QByteArray& key, const QByteArray& value);

// "KEY=VALUE" split at its first '='; false without one, or without a key.
bool splitDemuxerOption(const QByteArray& text, QPair<QByteArray, QByteArray>& option);
