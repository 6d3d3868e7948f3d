// What the player prints of an input: a camera's password never.
#include "inputs/InputName.h"

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char* name;
    const char* input;
    const char* shown;
};

class InputNameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(InputNameTest, HidesPasswordsOnly)
{
    const QByteArray input = GetParam().input;
    EXPECT_EQ(inputDisplayName(input).toStdString(), GetParam().shown);
    // Each secret hidden in the log is one the name hides.
    QByteArray shown = input;
    for (const QByteArray& secret : inputSecrets(input))
        shown.replace(secret, "***");
    EXPECT_EQ(shown.toStdString(), GetParam().shown);
}

const NameCase nameCases[] = {
    {"File", "movie.mp4", "movie.mp4"},
    {"FileWithColonAndAt", "takes/a:b@c.mkv", "takes/a:b@c.mkv"},
    {"RtspUserAndPassword", "rtsp://admin:s3cr:et@192.0.2.7:554/stream1", "rtsp://admin:***@192.0.2.7:554/stream1"},
    {"RtspUserOnly", "rtsp://admin@192.0.2.7/stream1", "rtsp://admin@192.0.2.7/stream1"},
    {"AtInThePathIsNotAUser", "http://u:pw@host/live/a@b.m3u8", "http://u:***@host/live/a@b.m3u8"},
    {"AtInTheQueryOnly", "http://host/live?who=a:b@c", "http://host/live?who=a:b@c"},
    {"UdpListenAddress", "udp://@:5004", "udp://@:5004"},
    {"SrtPassphrase", "srt://host:9000?mode=caller&passphrase=0123456789&latency=200",
     "srt://host:9000?mode=caller&passphrase=***&latency=200"},
    {"PasswordParameterLast", "rtmp://host/app?password=x#frag", "rtmp://host/app?password=***#frag"},
    {"UserAndPassphrase", "srt://u:pw@host?passphrase=abcdefghij", "srt://u:***@host?passphrase=***"},
    {"EmptyPassword", "rtsp://u:@host/s?password=", "rtsp://u:@host/s?password="},
    // Many cameras take their credentials in the path, as fields split by & or ;.
    {"PasswordInThePath", "rtsp://127.0.0.1:554/user=admin&password=secret&channel=1&stream=0.sdp?",
     "rtsp://127.0.0.1:554/user=admin&password=***&channel=1&stream=0.sdp?"},
    {"PathFieldsSplitBySemicolons", "rtsp://cam/live;user=admin;pwd=s3cret;channel=2",
     "rtsp://cam/live;user=admin;pwd=***;channel=2"},
    {"PathFieldLastBeforeTheQuery", "rtsp://cam/ch1/auth=abc123?stream=main", "rtsp://cam/ch1/auth=***?stream=main"},
    {"EachNameInTheQuery", "http://cam/video?pwd=v1x&token=v2x;key=v3x&auth=v4x&secret=v5x&pass=v6x&passwd=v7x&res=hd",
     "http://cam/video?pwd=***&token=***;key=***&auth=***&secret=***&pass=***&passwd=***&res=hd"},
    {"NamesInAnyCase", "rtsp://cam/s?PassWord=v1x&TOKEN=v2x", "rtsp://cam/s?PassWord=***&TOKEN=***"},
    {"NamesWithAPrefix", "https://cdn/live.m3u8?access_token=abc&api_key=def", "https://cdn/live.m3u8?access_token=***&api_key=***"},
    // A slash belongs to the value in a query (base64 tokens have them).
    {"SlashInAQueryValue", "http://cam/v?token=ab/cd+ef==&x=1", "http://cam/v?token=***&x=1"},
    {"EverythingAtOnce", "rtsp://admin:pw@cam:554/user=admin;password=p2/s?auth=a3#frag",
     "rtsp://admin:***@cam:554/user=admin;password=***/s?auth=***#frag"},
    {"OtherFieldsStay", "rtsp://cam/user=admin&channel=1?resolution=hd&keyframes=no",
     "rtsp://cam/user=admin&channel=1?resolution=hd&keyframes=no"},
};
INSTANTIATE_TEST_SUITE_P(Player, InputNameTest, testing::ValuesIn(nameCases),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

} // namespace
