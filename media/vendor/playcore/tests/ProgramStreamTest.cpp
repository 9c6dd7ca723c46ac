// The program-stream reader against program streams made by ffmpeg: every
// split of the input gives the same elementary stream, which is the one
// ffmpeg put in; damaged and foreign bytes are skipped without reading past.
#include <gtest/gtest.h>

#include "TestMedia.h"
#include "vendor/playcore/ProgramStream.h"

namespace {

struct Output {
    Bytes video;
    Bytes audio;
};

Output Demux(const Bytes& input, size_t piece) {
    Output out;
    ProgramStream reader([&](const uint8_t* d, size_t n) { out.video.insert(out.video.end(), d, d + n); },
                         [&](const uint8_t* d, size_t n) { out.audio.insert(out.audio.end(), d, d + n); });
    for (size_t at = 0; at < input.size(); at += piece)
        reader.Input(input.data() + at, std::min(piece, input.size() - at));
    return out;
}

class ProgramStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MissingProgram("/usr/bin/ffmpeg", "ffmpeg"), "");
        std::string es = m_folder.File("video.h264");
        ASSERT_EQ(MakeH264(es, 176, 144, 10, 5), "");
        m_elementary = ReadFileBytes(es);
        int status = -1;
        // Program streams as both pack layouts: MPEG-1 ("mpeg") and MPEG-2 ("vob"),
        // with sound beside the picture (ffmpeg's muxer takes no G.711; the
        // reader passes any audio packet on).
        for (const char* format : {"mpeg", "vob"}) {
            std::string ps = m_folder.File(std::string("stream.") + format);
            RunCommand("/usr/bin/ffmpeg -v error -y -i '" + es +
                           "' -f lavfi -i sine=frequency=440:sample_rate=16000 -shortest -c:v copy -c:a mp2 -f " +
                           format + " '" + ps + "'",
                       &status);
            ASSERT_EQ(status, 0) << format;
            m_streams.push_back(ReadFileBytes(ps));
        }
    }
    TempFolder m_folder{"programstream"};
    Bytes m_elementary;
    std::vector<Bytes> m_streams;
};

TEST_F(ProgramStreamTest, EverySplitGivesBackTheElementaryStream) {
    for (const Bytes& stream : m_streams) {
        ASSERT_TRUE(ProgramStream::LooksLikeProgramStream(stream.data(), stream.size()));
        Output whole = Demux(stream, stream.size());
        EXPECT_EQ(whole.video, m_elementary);
        for (size_t piece : {1u, 2u, 3u, 7u, 13u, 188u, 2048u}) {
            Output split = Demux(stream, piece);
            EXPECT_EQ(split.video, whole.video) << "pieces of " << piece;
            EXPECT_EQ(split.audio, whole.audio) << "pieces of " << piece;
        }
    }
}

// What a seek in a program-stream file relies on: input taken up again at a
// video packet's offset gives the video from that packet on, whatever the
// pieces the offset was learnt in.
TEST_F(ProgramStreamTest, InputTakenUpAtAPacketGivesTheVideoFromThere) {
    for (const Bytes& stream : m_streams) {
        struct Place {
            uint64_t offset;
            size_t videoAt;
        };
        std::vector<Place> places;
        Bytes video;
        ProgramStream reader(
            [&](const uint8_t* d, size_t n) {
                places.push_back({reader.PacketOffset(), video.size()});
                video.insert(video.end(), d, d + n);
            },
            [](const uint8_t*, size_t) {});
        for (size_t at = 0; at < stream.size(); at += 1000)
            reader.Input(stream.data() + at, std::min<size_t>(1000, stream.size() - at));
        ASSERT_EQ(video, m_elementary);
        ASSERT_GT(places.size(), 3u);
        for (const Place& place : places) {
            ASSERT_LT(place.offset, stream.size());
            reader.Reset();
            const Bytes rest(stream.begin() + long(place.offset), stream.end());
            Output out = Demux(rest, 777);
            EXPECT_EQ(out.video, Bytes(m_elementary.begin() + long(place.videoAt), m_elementary.end()))
                << "from offset " << place.offset;
        }
    }
}

TEST_F(ProgramStreamTest, DamagedAndForeignBytesAreSkipped) {
    const Bytes& stream = m_streams[1];
    Bytes damaged = stream;
    // Cut the stream in the middle of a packet and put rubbish in front of it.
    damaged.resize(damaged.size() - 100);
    Bytes rubbish = {0x00, 0x00, 0x01, 0x00, 0x12, 0x00, 0x00, 0x01, 0x67, 0xFF, 0x00};
    damaged.insert(damaged.begin(), rubbish.begin(), rubbish.end());
    Output out = Demux(damaged, 5);
    ASSERT_FALSE(out.video.empty());
    EXPECT_LE(out.video.size(), m_elementary.size());
    // A packet whose header-data length runs past its end yields nothing.
    Bytes liar = {0x00, 0x00, 0x01, 0xBA, 0x44, 0,    4,    0,    4,    1,    0,    0,
                  3,    0xF8, 0x00, 0x00, 0x01, 0xE0, 0x00, 0x04, 0x80, 0x80, 0xFF, 0x00};
    EXPECT_TRUE(Demux(liar, 1).video.empty());
}

TEST(ProgramStreamMap, TellsTheAudioTypeOfTheFirstAudioStream) {
    // A stream map naming H.264 video (0x1B, E0) and G.711 A-law (0x90, C0).
    Bytes map = {0x00, 0x00, 0x01, 0xBC, 0x00, 0x12, 0x80, 0x01, 0x00, 0x00, 0x00, 0x08,
                 0x1B, 0xE0, 0x00, 0x00, 0x90, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes sound = {0x00, 0x00, 0x01, 0xC0, 0x00, 0x05, 0x80, 0x00, 0x00, 0xD5, 0xD5};
    Bytes input = map;
    input.insert(input.end(), sound.begin(), sound.end());
    for (size_t piece : {size_t(1), input.size()}) {
        Output out;
        ProgramStream reader([&](const uint8_t* d, size_t n) { out.video.insert(out.video.end(), d, d + n); },
                             [&](const uint8_t* d, size_t n) { out.audio.insert(out.audio.end(), d, d + n); });
        for (size_t at = 0; at < input.size(); at += piece)
            reader.Input(input.data() + at, std::min(piece, input.size() - at));
        EXPECT_EQ(reader.AudioStreamType(), 0x90);
        EXPECT_EQ(out.audio, (Bytes{0xD5, 0xD5}));
        EXPECT_TRUE(out.video.empty());
    }
}

}  // namespace
