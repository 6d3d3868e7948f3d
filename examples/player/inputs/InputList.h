#pragma once

#include "inputs/DemuxerOptions.h"
#include "inputs/InputEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The inputs of a command line, ready to open: each local playlist expanded
// into its entries in order, every entry with the command line's FFmpeg
// options under its own (a playlist's #EXTOPT wins over the same key), and
// every option checked against FFmpeg before anything opens.
class InputList
{
public:
    bool expand(const QList<QByteArray>& inputs, const DemuxerOptions& commandLineOptions);

    const QList<InputEntry>& entries() const { return m_entries; }
    // What failed, naming the file or the option; empty on success.
    const QString& error() const { return m_error; }
    // A playlist that cannot be read or has no entry is a playback error, an
    // option FFmpeg refuses a usage error.
    int exitCode() const { return m_exitCode; }

private:
    bool fail(const QString& message, int exitCode);

    QList<InputEntry> m_entries;
    QString m_error;
    int m_exitCode = 0;
};
