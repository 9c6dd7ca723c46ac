// The wave-file reader of the alarm sounds: what it reads, what it refuses,
// every cut of a valid file, and the sounds the build ships.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/WaveFile.h"
#include "tests/support/InstallFolder.h"

namespace {

// Writes the lowest byte first, as RIFF requires, whatever the machine's own byte order: 8000
// (0x1F40) becomes 40 1F 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
// Copies exactly four characters and leaves out the string's ending zero, so a tag needs at least
// four.
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The defaults describe a valid mono file, so a test changes just the field it is about. The
// samples include both ends of the 16-bit range, and six of them also divide evenly into three
// stereo frames.
struct WaveSpec {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768, 7};
    bool dataFirst = false;
    std::vector<uint8_t> extraChunk;  // placed before "data"
    int dataSizeDelta = 0;            // a lying size field
};

// Puts the chunks together from the inside out, because the RIFF size is known once the body is
// complete. With the defaults "fmt " takes 24 bytes and "data" 8 + 12, so the body with its "WAVE"
// tag is 48 bytes and the file 56.
std::vector<uint8_t> Build(const WaveSpec& spec) {
    std::vector<uint8_t> fmt, data, body;
    PutTag(fmt, "fmt ");
    Put32(fmt, 16);
    Put16(fmt, spec.format);
    Put16(fmt, spec.channels);
    Put32(fmt, spec.rate);
    // Bytes per second: 8000 * 1 * 16 / 8 = 16000 for the default. The next field is the size of
    // one frame, here 2.
    Put32(fmt, spec.rate * spec.channels * spec.bits / 8);
    Put16(fmt, static_cast<uint16_t>(spec.channels * spec.bits / 8));
    Put16(fmt, spec.bits);
    PutTag(data, "data");
    // The delta changes the stated size alone. With 2 the field says 14 while 12 bytes follow.
    Put32(data, static_cast<uint32_t>(spec.samples.size() * 2 + spec.dataSizeDelta));
    for (int16_t sample : spec.samples) Put16(data, static_cast<uint16_t>(sample));
    PutTag(body, "WAVE");
    const std::vector<uint8_t>& first = spec.dataFirst ? data : fmt;
    const std::vector<uint8_t>& second = spec.dataFirst ? fmt : data;
    body.insert(body.end(), first.begin(), first.end());
    body.insert(body.end(), spec.extraChunk.begin(), spec.extraChunk.end());
    body.insert(body.end(), second.begin(), second.end());
    std::vector<uint8_t> file;
    PutTag(file, "RIFF");
    // Counts what follows this field, which is the file's length less 8.
    Put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace

// The extra chunk states 3 bytes but takes 4 in the file. A reader that ignored the pad byte would
// look for the next chunk one byte too early and miss "data".
TEST(WaveFileTest, ReadsMonoAndStereoAndSkipsOtherChunksWithTheirPadding) {
    WaveSpec stereo;
    stereo.channels = 2;
    stereo.rate = 16000;
    stereo.extraChunk = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // odd length, one pad byte
    for (const WaveSpec& spec : {WaveSpec(), stereo}) {
        const std::vector<uint8_t> bytes = Build(spec);
        WaveSamples wave;
        ASSERT_TRUE(ParseWave(bytes.data(), bytes.size(), wave));
        EXPECT_EQ(wave.sampleRate, spec.rate);
        EXPECT_EQ(wave.channels, spec.channels);
        EXPECT_EQ(wave.samples, spec.samples);
    }
}

// Each spec departs from a valid file in one respect, so a refusal can be put down to that
// respect.
TEST(WaveFileTest, RefusesWhatIsNotSixteenBitPcmOrLiesAboutItsSize) {
    WaveSpec notPcm, eightBit, threeChannels, dataFirst, tooLong;
    notPcm.format = 3;
    eightBit.bits = 8;
    threeChannels.channels = 3;
    dataFirst.dataFirst = true;
    tooLong.dataSizeDelta = 2;  // one sample more than the file holds
    for (const WaveSpec* spec : {&notPcm, &eightBit, &threeChannels, &dataFirst, &tooLong}) {
        const std::vector<uint8_t> bytes = Build(*spec);
        WaveSamples wave;
        // A mark that differs from the default 0 and from the file's 8000, so any write to the
        // result shows.
        wave.sampleRate = 1;
        EXPECT_FALSE(ParseWave(bytes.data(), bytes.size(), wave));
        EXPECT_EQ(wave.sampleRate, 1u) << "untouched";
    }
    WaveSamples wave;
    EXPECT_FALSE(ParseWave(nullptr, 0, wave));
    EXPECT_FALSE(ReadWaveFile("/nonexistent/alarm.wav", wave));
}

// The whole buffer stays allocated while a shorter length is passed, so reading beyond the cut
// would not crash here. The sample bytes are therefore compared with the cut itself. Stereo makes
// half a frame visible as an odd sample count.
TEST(WaveFileTest, EveryCutOfAFileIsRefusedOrReadWithinIt) {
    WaveSpec stereo;
    stereo.channels = 2;
    const std::vector<uint8_t> bytes = Build(stereo);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        WaveSamples wave;
        if (ParseWave(bytes.data(), cut, wave)) {
            EXPECT_LE(wave.samples.size() * 2, cut);
            EXPECT_EQ(wave.samples.size() % 2, 0u) << "whole frames only";
        }
    }
}

TEST(WaveFileTest, TheShippedAlarmSoundsAreReadable) {
    for (int i = 1; i <= 4; ++i) {
        WaveSamples wave;
        // The folder and the rest are simply joined, so InstallFolder() has to end with a slash.
        const std::string path = InstallFolder() + "tav/sound/" + std::to_string(i) + ".wav";
        ASSERT_TRUE(ReadWaveFile(path, wave)) << path;
        EXPECT_EQ(wave.channels, 1);
        // With one channel a sample is a frame, so half the rate is half a second: 4000 samples at
        // 8000 Hz.
        EXPECT_GT(wave.samples.size(), wave.sampleRate / 2) << "at least half a second";
    }
}
