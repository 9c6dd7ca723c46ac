/*
 * Checks the Base64 helpers against the coreutils base64 program, which reads its input from a
 * temporary file named after the process id. Seeded random bytes go both ways: our text must equal
 * the tool's, and each side must decode the other's. Fixed cases then pin the raw interface, the
 * refused lengths and the characters where our decoder accepts what the tool refuses.
 */
#include "TestSupport.h"
#include "common/Base64.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

std::string TempPath(const std::string& name) {
    return std::string(ZEVO_ARTIFACT_DIR) + "/base64-" + std::to_string(getpid()) + "-" + name;
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// command reads it.
void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs coreutils base64 on a file; `ok` tells whether it succeeded.
std::string RunBase64(const std::string& args, const std::string& input, bool* ok = nullptr) {
    std::string path = TempPath("in");
    WriteFile(path, input);
    std::string command = "base64 " + args + " '" + path + "' 2>/dev/null";
    int status = 0;
    std::string out = RunCommand(command, &status);
    if (ok != nullptr) *ok = status == 0;
    // A caller that passes `ok` judges the status itself; for the others a failing tool must not
    // pass as a reference.
    if (ok == nullptr && status != 0) ADD_FAILURE() << "base64 failed (package coreutils): " << command;
    unlink(path.c_str());
    return out;
}

std::string RandomBytes(size_t count, unsigned seed) {
    // A fixed seed gives the same bytes in each run, so a failing length can be repeated.
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

}  // namespace

TEST(Base64, EncodesLikeCoreutilsForEveryLengthModThree) {
    for (size_t count : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 255u, 256u, 257u, 1000u}) {
        std::string bytes = RandomBytes(count, static_cast<unsigned>(count));
        std::string reference = RunBase64("-w0", bytes);
        std::string ours = Base64EncodeText(bytes.data(), bytes.size());
        EXPECT_EQ(ours, reference) << count << " bytes";
        // Each started group of three bytes gives four characters: for 4 bytes, (4 + 2) / 3 * 4 =
        // 8.
        EXPECT_EQ(ours.size(), (count + 2) / 3 * 4);

        if (count == 0) continue;  // an empty text is not a valid input of the decoder
        std::vector<uint8_t> back;
        ASSERT_TRUE(Base64DecodeText(reference, back)) << count;
        EXPECT_EQ(std::string(back.begin(), back.end()), bytes) << count;
        EXPECT_EQ(RunBase64("-d", ours), bytes) << count;
    }
}

TEST(Base64, RawInterfaceTerminatesItsResults) {
    char* text = nullptr;
    size_t length = 99;
    const uint8_t one[] = {0xFF};
    ASSERT_TRUE(Base64Encode(one, 1, &text, &length));
    EXPECT_EQ(length, 4u);
    EXPECT_STREQ(text, "/w==");
    Base64Free(text);

    ASSERT_TRUE(Base64Encode(nullptr, 0, &text, &length));
    EXPECT_EQ(length, 0u);
    EXPECT_STREQ(text, "");
    Base64Free(text);

    uint8_t* bytes = nullptr;
    size_t size = 0;
    ASSERT_TRUE(Base64Decode("TWE=", 4, &bytes, &size));
    ASSERT_EQ(size, 2u);
    EXPECT_EQ(bytes[0], 'M');
    EXPECT_EQ(bytes[1], 'a');
    // One byte past the reported size: the decoder ends its buffer with a zero that `size` leaves
    // out.
    EXPECT_EQ(bytes[2], 0);
    Base64Free(bytes);
}

TEST(Base64, RejectsLengthsThatAreNotWholeGroups) {
    for (const char* text : {"", "QQ", "QUJ", "QUJDRA", "QUJDREU"}) {
        uint8_t* bytes = nullptr;
        size_t size = 0;
        EXPECT_FALSE(Base64Decode(text, std::string(text).size(), &bytes, &size)) << text;
        EXPECT_EQ(bytes, nullptr);
        bool ok = true;
        // Only the empty text gets past this test (0 % 4 is 0), and the tool decodes that without
        // complaint.
        if (std::string(text).size() % 4 != 0) {
            RunBase64("-d", text, &ok);
            EXPECT_FALSE(ok) << "coreutils accepted " << text;
        }
    }
}

TEST(Base64, CharactersOutsideTheAlphabetCountAsZeroBits) {
    // Coreutils refuses such text; peers of the system send what it decodes as zero bits.
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"QU*D", std::string("A@\x03", 3)},  // '*' in the third place
        {"****", std::string(3, '\0')},
        {"QUJD\n===", std::string("ABC\0", 4)},  // a line break counts as zero bits too
    };
    // In QU*D the four characters count as 16, 20, 0 and 3, which pack into the bytes 0x41, 0x40
    // and 0x03.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Base64DecodeText(c.text, bytes)) << c.text;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected) << c.text;
        bool ok = true;
        RunBase64("-d", c.text, &ok);
        EXPECT_FALSE(ok) << "coreutils accepted " << c.text;
    }
}
