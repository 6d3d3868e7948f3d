#include "PlayerRun.h"

#include <QColor>
#include <QProcess>

#include <algorithm>
#include <cstdlib>

ProcessResult runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    if (!process.waitForFinished(90000)) {
        process.kill();
        process.waitForFinished();
        result.crashed = true;
        return result;
    }
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.standardOutput = QString::fromUtf8(process.readAllStandardOutput());
    result.standardError = QString::fromUtf8(process.readAllStandardError());
    return result;
}

ProcessResult runPlayer(const QStringList& arguments)
{
    return runProgram(QStringLiteral(PLAYER_EXECUTABLE), arguments);
}

QString ClipMaker::make(const QString& name, const QStringList& arguments, QString* error) const
{
    const QString file = path(name);
    const ProcessResult result =
        runProgram(QStringLiteral(FFMPEG_EXECUTABLE),
                   QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-v"), QStringLiteral("error"),
                               QStringLiteral("-y")}
                       + arguments + QStringList{file});
    if (result.crashed || result.exitCode != 0) {
        *error = QStringLiteral("ffmpeg failed: ") + result.standardError;
        return {};
    }
    return file;
}

int channelDistance(const QColor& colour, const Rgb& expected)
{
    return std::max({std::abs(colour.red() - expected.red), std::abs(colour.green() - expected.green),
                     std::abs(colour.blue() - expected.blue)});
}
