#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The result of running one program to its end.
struct ProcessResult
{
    bool crashed = false;
    int exitCode = -1;
    QString standardOutput;
    QString standardError;
};

ProcessResult runProgram(const QString& program, const QStringList& arguments);
ProcessResult runPlayer(const QStringList& arguments);

// Makes clips with the ffmpeg tool in a directory of its own, removed afterwards.
class ClipMaker
{
public:
    QString path(const QString& name) const { return m_directory.filePath(name); }
    // Runs ffmpeg with `arguments` and the output file `name` appended;
    // returns the file's path, or an empty string (with `error`) on failure.
    QString make(const QString& name, const QStringList& arguments, QString* error) const;

private:
    QTemporaryDir m_directory;
};

struct Rgb
{
    int red;
    int green;
    int blue;
};

// Largest difference over the three channels.
int channelDistance(const QColor& colour, const Rgb& expected);
