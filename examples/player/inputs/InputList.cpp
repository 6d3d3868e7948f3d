#include "inputs/InputList.h"

#include "base/PlayerMessages.h"
#include "inputs/Playlist.h"

bool InputList::fail(const QString& message, int exitCode)
{
    m_error = message;
    m_exitCode = exitCode;
    return false;
}

bool InputList::expand(const QList<QByteArray>& inputs, const DemuxerOptions& commandLineOptions)
{
    m_entries.clear();
    for (const auto& [key, value] : commandLineOptions) {
        if (const QString problem = demuxerOptionProblem(key, value); !problem.isEmpty())
            return fail(problem, usageError);
    }
    for (const QByteArray& input : inputs) {
        if (!Playlist::isPlaylistFile(input)) {
            m_entries.append({input, {}, {}, {}});
            continue;
        }
        Playlist playlist;
        if (!playlist.load(input))
            return fail(playlist.error(), playbackError);
        m_entries += playlist.entries();
    }
    for (InputEntry& entry : m_entries) {
        for (const auto& [key, value] : entry.options) {
            if (const QString problem = demuxerOptionProblem(key, value); !problem.isEmpty())
                return fail(QStringLiteral("%1 (in the playlist entry '%2')").arg(problem, entry.displayName()),
                            usageError);
        }
        // Later options override earlier ones of the same key.
        entry.options = commandLineOptions + entry.options;
    }
    return true;
}
