// What the player prints of an input: a camera's password never.
#include "InputName.h"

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
};
INSTANTIATE_TEST_SUITE_P(Player, InputNameTest, testing::ValuesIn(nameCases),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

} // namespace
