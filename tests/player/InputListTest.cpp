// Playlists of cameras and the FFmpeg options given with them: what each
// entry opens, under which name and with which options, and which options
// FFmpeg refuses before anything is opened.
#include "inputs/DemuxerOptions.h"
#include "inputs/InputList.h"
#include "base/PlayerMessages.h"
#include "inputs/Playlist.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>
#include <string>
#include <vector>

namespace {

std::string describe(const InputEntry& entry)
{
    std::string text = entry.location.toStdString() + " name='" + entry.name.toStdString() + "'";
    if (!entry.subLocation.isEmpty())
        text += " sub=" + entry.subLocation.toStdString();
    for (const auto& [key, value] : entry.options)
        text += " " + key.toStdString() + "=" + value.toStdString();
    return text;
}

std::vector<std::string> describe(const QList<InputEntry>& entries)
{
    std::vector<std::string> described;
    for (const InputEntry& entry : entries)
        described.push_back(describe(entry));
    return described;
}

struct PlaylistCase
{
    const char* name;
    const char* contents;
    std::vector<std::string> entries; // as describe() puts them; none: the playlist is refused
    const char* error = "";
};

// gtest would print a case as its bytes, padding included (which valgrind
// rightly calls uninitialised); by its name, it says which one it is.
void PrintTo(const PlaylistCase& playlistCase, std::ostream* out)
{
    *out << playlistCase.name;
}

class PlaylistTest : public testing::TestWithParam<PlaylistCase>
{
};

TEST_P(PlaylistTest, ReadsEntriesNamesAndOptions)
{
    Playlist playlist;
    const bool parsed = playlist.parse(GetParam().contents, "/cameras/");
    EXPECT_EQ(parsed, !GetParam().entries.empty()) << playlist.error().toStdString();
    EXPECT_EQ(describe(playlist.entries()), GetParam().entries);
    EXPECT_TRUE(playlist.error().contains(QLatin1String(GetParam().error))) << playlist.error().toStdString();
}

const PlaylistCase playlistCases[] = {
    {"NamedEntriesInOrder",
     "#EXTM3U\n#EXTINF:-1,Lobby\nrtsp://10.0.0.5/stream1\n#EXTINF:-1,Door\ntcp://10.0.0.6:5000\n",
     {"rtsp://10.0.0.5/stream1 name='Lobby'", "tcp://10.0.0.6:5000 name='Door'"}},
    {"RelativePathsFromTheFolder", "a.mp4\nsub/b.mkv\n/abs/c.mkv\nfile:d.mkv\n",
     {"/cameras/a.mp4 name=''", "/cameras/sub/b.mkv name=''", "/abs/c.mkv name=''", "file:d.mkv name=''"}},
    {"OptionsGoToTheNextEntryAlone",
     "#EXTOPT:rtsp_transport=tcp\n#EXTOPT:buffer_size=1048576\nrtsp://a/s\nrtsp://b/s\n",
     {"rtsp://a/s name='' rtsp_transport=tcp buffer_size=1048576", "rtsp://b/s name=''"}},
    {"NameGoesToTheNextEntryAlone", "#EXTINF:-1,Lobby\na.mp4\nb.mp4\n",
     {"/cameras/a.mp4 name='Lobby'", "/cameras/b.mp4 name=''"}},
    {"ValueWithEquals", "#EXTOPT:headers=X-Key=1\nhttp://a/s\n", {"http://a/s name='' headers=X-Key=1"}},
    {"AttributesBeforeTheTitle", "#EXTINF:-1 tvg-id=\"x\" tvg-name=\"Yard, north\",Yard north\nrtsp://y/s\n",
     {"rtsp://y/s name='Yard north'"}},
    {"InfoWithoutATitle", "#EXTINF:-1\nrtsp://y/s\n", {"rtsp://y/s name=''"}},
    {"CommentsBlankLinesAndOtherTags",
     "\xEF\xBB\xBF#EXTM3U\r\n\r\n# the yard\r\n   \r\n#EXTGRP:outside\r\n#EXTINF:5,  Yard  \r\n  yard.mkv  \r\n",
     {"/cameras/yard.mkv name='Yard'"}},
    {"NamesInUtf8", "#EXTINF:-1,Caf\xC3\xA9 terrasse\nrtsp://c/s\n", {"rtsp://c/s name='Caf\xC3\xA9 terrasse'"}},
    {"NoEntries", "#EXTM3U\n#EXTINF:-1,Lobby\n# nothing else\n", {}, "has no entries"},
    {"Empty", "", {}, "has no entries"},
    {"OptionWithoutValue", "#EXTOPT:rtsp_transport\nrtsp://a/s\n", {}, "line 1: #EXTOPT needs KEY=VALUE"},
    {"SubStreamGoesToTheNextEntryAlone",
     "#EXTINF:-1,Lobby\n#EXTSUB:rtsp://a/sub\n#EXTOPT:rtsp_transport=tcp\nrtsp://a/main\nrtsp://b/main\n",
     {"rtsp://a/main name='Lobby' sub=rtsp://a/sub rtsp_transport=tcp", "rtsp://b/main name=''"}},
    {"SubStreamAfterTheOptions", "#EXTOPT:rtsp_transport=tcp\n#EXTSUB:  rtsp://a/sub \nrtsp://a/main\n",
     {"rtsp://a/main name='' sub=rtsp://a/sub rtsp_transport=tcp"}},
    {"SubStreamOfAFile", "#EXTSUB:small.mkv\nlarge.mkv\n", {}, "#EXTSUB in line 1 for an entry that is not two network streams"},
    {"FileAsSubStream", "#EXTSUB:small.mkv\nrtsp://a/main\n", {}, "not two network streams"},
    {"SubStreamWithoutAUrl", "#EXTSUB:\nrtsp://a/main\n", {}, "line 1: #EXTSUB needs one URL"},
    {"SubStreamTwiceForOneEntry", "#EXTSUB:rtsp://a/sub1\n#EXTSUB:rtsp://viewer:secret@a/sub2\nrtsp://a/main\n", {},
     "'#EXTSUB:rtsp://viewer:***@a/sub2' in line 2: #EXTSUB needs one URL, once for an entry"},
    {"SubStreamWithoutAnEntry", "rtsp://a/main\n#EXTSUB:rtsp://a/sub\n", {},
     "#EXTSUB in line 2 with no entry after it"},
};
INSTANTIATE_TEST_SUITE_P(Player, PlaylistTest, testing::ValuesIn(playlistCases),
                         [](const testing::TestParamInfo<PlaylistCase>& info) { return std::string(info.param.name); });

TEST(PlaylistTest, ASubStreamsPasswordIsMaskedAsTheMainOnesIs)
{
    Playlist playlist;
    ASSERT_TRUE(playlist.parse("#EXTSUB:rtsp://viewer:secret@10.0.0.5/sub?token=abc\nrtsp://viewer:secret@10.0.0.5/main\n",
                               "/cameras/"))
        << playlist.error().toStdString();
    const InputEntry& entry = playlist.entries().front();
    EXPECT_EQ(entry.maskedSubLocation().toStdString(), "rtsp://viewer:***@10.0.0.5/sub?token=***");
    EXPECT_EQ(entry.maskedLocation().toStdString(), "rtsp://viewer:***@10.0.0.5/main");
}

TEST(PlaylistTest, OnlyLocalM3uFilesAreLists)
{
    EXPECT_TRUE(Playlist::isPlaylistFile("cameras.m3u"));
    EXPECT_TRUE(Playlist::isPlaylistFile("/srv/Cameras.M3U8"));
    // An HLS stream, played by FFmpeg.
    EXPECT_FALSE(Playlist::isPlaylistFile("https://example.org/live/cam.m3u8"));
    EXPECT_FALSE(Playlist::isPlaylistFile("movie.mp4"));
}

// Playlists on disk, as the command line names them.
class InputListTest : public testing::Test
{
protected:
    QByteArray write(const QString& name, const QByteArray& contents)
    {
        QFile file(m_directory.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return QFile::encodeName(file.fileName());
    }
    QByteArray folder() const { return QFile::encodeName(m_directory.path()) + '/'; }

    QTemporaryDir m_directory;
};

TEST_F(InputListTest, ExpandsPlaylistsInPlaceWithTheCommandLinesOptionsUnderTheirOwn)
{
    const QByteArray playlist = write(QStringLiteral("cameras.m3u"),
                                      "#EXTINF:-1,Lobby\n#EXTOPT:rtsp_transport=udp\nrtsp://lobby/s\ndoor.mkv\n");
    InputList list;
    ASSERT_TRUE(list.expand({"first.mp4", playlist, "rtsp://last/s"}, {{"rtsp_transport", "tcp"}}))
        << list.error().toStdString();
    EXPECT_EQ(describe(list.entries()),
              (std::vector<std::string>{"first.mp4 name='' rtsp_transport=tcp",
                                        // FFmpeg takes the last of a key.
                                        "rtsp://lobby/s name='Lobby' rtsp_transport=tcp rtsp_transport=udp",
                                        folder().toStdString() + "door.mkv name='' rtsp_transport=tcp",
                                        "rtsp://last/s name='' rtsp_transport=tcp"}));
    EXPECT_EQ(list.entries()[1].displayName().toStdString(), "Lobby");
}

TEST_F(InputListTest, ALocalHlsPlaylistIsAStream)
{
    const QByteArray hls =
        write(QStringLiteral("live.m3u8"), "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nseg0.ts\n");
    InputList list;
    ASSERT_TRUE(list.expand({hls}, {})) << list.error().toStdString();
    EXPECT_EQ(describe(list.entries()), std::vector<std::string>{hls.toStdString() + " name=''"});
}

struct ListFailure
{
    const char* name;
    const char* contents; // of the playlist given; nullptr: the playlist does not exist
    DemuxerOptions commandLine;
    int exitCode;
    const char* error;
};

void PrintTo(const ListFailure& failure, std::ostream* out)
{
    *out << failure.name;
}

class InputListFailureTest : public InputListTest, public testing::WithParamInterface<ListFailure>
{
};

TEST_P(InputListFailureTest, SaysWhatIsWrongAndWhere)
{
    const QByteArray path = GetParam().contents ? write(QStringLiteral("cameras.m3u"), GetParam().contents)
                                                : folder() + "missing.m3u";
    InputList list;
    EXPECT_FALSE(list.expand({"a.mp4", path}, GetParam().commandLine));
    EXPECT_EQ(list.exitCode(), GetParam().exitCode);
    EXPECT_TRUE(list.error().contains(QLatin1String(GetParam().error))) << list.error().toStdString();
    // Only the playlist's own failures name it.
    if (GetParam().exitCode == playbackError) {
        EXPECT_TRUE(list.error().contains(QString::fromLocal8Bit(path))) << list.error().toStdString();
    }
}

const ListFailure listFailures[] = {
    {"Missing", nullptr, {}, playbackError, "cannot read the playlist"},
    {"NoEntries", "#EXTM3U\n", {}, playbackError, "has no entries"},
    {"UnknownKeyInThePlaylist", "#EXTINF:-1,Lobby\n#EXTOPT:rtsp_transprot=tcp\nrtsp://a/s\n", {},
     usageError, "no format or protocol option 'rtsp_transprot' (in the playlist entry 'Lobby')"},
    {"BadValueInThePlaylist", "#EXTOPT:rtsp_transport=carrier-pigeon\nrtsp://a/s\n", {}, usageError,
     "'rtsp_transport' does not take 'carrier-pigeon'"},
    {"UnknownKeyOnTheCommandLine", "rtsp://a/s\n", {{"no_such_option", "1"}}, usageError,
     "no format or protocol option 'no_such_option'"},
};
INSTANTIATE_TEST_SUITE_P(Player, InputListFailureTest, testing::ValuesIn(listFailures),
                         [](const testing::TestParamInfo<ListFailure>& info) { return std::string(info.param.name); });

struct OptionCase
{
    const char* key;
    const char* value;
    bool accepted;
};

void PrintTo(const OptionCase& option, std::ostream* out)
{
    *out << option.key << '=' << option.value;
}

class DemuxerOptionTest : public testing::TestWithParam<OptionCase>
{
};

TEST_P(DemuxerOptionTest, IsCheckedAgainstFfmpegsOwnTables)
{
    const QString problem = demuxerOptionProblem(GetParam().key, GetParam().value);
    EXPECT_EQ(problem.isEmpty(), GetParam().accepted) << problem.toStdString();
    if (!problem.isEmpty()) {
        EXPECT_TRUE(problem.contains(QLatin1String(GetParam().key))) << problem.toStdString();
    }
}

const OptionCase optionCases[] = {
    // A demuxer's own (RTSP), a flag set of the format context, protocols' (UDP, TCP) and the I/O layer's.
    {"rtsp_transport", "tcp", true},
    {"rtsp_transport", "udp+tcp", true},
    {"rtsp_transport", "carrier-pigeon", false},
    {"fflags", "nobuffer", true},
    {"fflags", "+genpts+nobuffer", true},
    {"probesize", "65536", true},
    {"probesize", "a lot", false},
    {"buffer_size", "4194304", true},
    {"fifo_size", "100000", true},
    {"timeout", "2000000", true},
    {"rw_timeout", "3000000", true},
    {"stimeout", "2000000", false}, // gone in FFmpeg 5
    {"no_such_option", "1", false},
    // An encoder's option is none of an input's.
    {"crf", "23", false},
};
INSTANTIATE_TEST_SUITE_P(Player, DemuxerOptionTest, testing::ValuesIn(optionCases),
                         [](const testing::TestParamInfo<OptionCase>& info) {
                             std::string name = std::string(info.param.key) + "_" + info.param.value;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
