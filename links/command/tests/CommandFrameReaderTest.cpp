/*
 * Checks CCommandFrameReader on byte strings in memory, with no socket involved. Frame and Header
 * build the input, Feed copies it into the reader piece by piece, and the tests compare the frames
 * gathered in Fed, or the error and its offset. The reader is used in a fixed cycle: ask
 * SpaceSize, fill Space, Commit, and after a ready frame read the body and call NextFrame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "command/CCommandFrameReader.h"

namespace {
std::string Frame(uint32_t sequence, const std::string& body, uint32_t reserved = 0) {
    std::string frame(kCommandFrameHeaderSize, '\0');
    EncodeCommandFrameHeader(reinterpret_cast<uint8_t*>(&frame[0]), sequence, static_cast<uint32_t>(body.size()));
    // Sets the top and bottom bytes of the last header word: 0xDEADBEEF puts 0xDE at offset 12 and
    // 0xEF at 15, and leaves 13 and 14 as encoded.
    frame[12] = static_cast<char>(reserved >> 24);
    frame[15] = static_cast<char>(reserved);
    return frame + body;
}

// Builds a header by hand, high byte first, so that it can carry a wrong magic. magic must have at
// least four characters; the sequence is fixed at 7.
std::string Header(const char* magic, uint32_t length) {
    std::string header(magic, 4);
    for (int shift : {24, 16, 8, 0}) header += static_cast<char>(7 >> shift);
    for (int shift : {24, 16, 8, 0}) header += static_cast<char>(length >> shift);
    header += std::string(4, '\0');
    return header;
}

struct Fed {
    std::vector<std::pair<uint32_t, std::string>> frames;
    // Stays kNeedMore when the input ran out without an error.
    CCommandFrameReader::Status error = CCommandFrameReader::kNeedMore;
    uint64_t errorOffset = 0;
};

// Feeds the bytes in pieces cut at the given points, as the framing stream
// does: never more than the reader has room for.
Fed Feed(const std::string& bytes, const std::vector<size_t>& cuts) {
    CCommandFrameReader reader;
    Fed fed;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(bytes.size());
    // A cut at or before `from` copies nothing, so 0 is a valid cut; one beyond the end of `bytes`
    // is not, as nothing else bounds the copy.
    for (size_t end : ends) {
        while (from < end) {
            const size_t count = std::min(end - from, static_cast<size_t>(reader.SpaceSize()));
            std::memcpy(reader.Space(), bytes.data() + from, count);
            from += count;
            const auto status = reader.Commit(static_cast<int>(count));
            if (status == CCommandFrameReader::kFrameReady) {
                EXPECT_EQ(reader.Body()[reader.BodyLength()], '\0');
                fed.frames.emplace_back(reader.Header().sequence, std::string(reader.Body(), reader.BodyLength()));
                reader.NextFrame();
            } else if (status != CCommandFrameReader::kNeedMore) {
                fed.error = status;
                fed.errorOffset = reader.FrameOffset();
                return fed;
            }
        }
    }
    return fed;
}
}  // namespace

TEST(CommandFrameReader, FramesSplitAtEveryByteBoundaryComeOutWhole) {
    // The frames take 16 + 19 and 16 + 4 bytes, 55 in all, so a cut at 35 falls exactly between
    // them and smaller ones split the first header or body.
    const std::string stream = Frame(1, "<message type=\"A\"/>") + Frame(2, "<m/>", 0xDEADBEEF);
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        const Fed fed = Feed(stream, {cut});
        ASSERT_EQ(fed.frames.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(fed.frames[0], std::make_pair(1u, std::string("<message type=\"A\"/>")));
        EXPECT_EQ(fed.frames[1], std::make_pair(2u, std::string("<m/>")));  // reserved word ignored
    }
    // One byte at a time.
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < stream.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(Feed(stream, everyByte).frames.size(), 2u);
}

TEST(CommandFrameReader, BodyLengthsAtTheBufferEdges) {
    for (size_t length : {size_t{1}, size_t{1023}, size_t{1024}, size_t{1025}, size_t{5000}}) {
        const std::string body(length, 'x');
        // A short body after a long one must not carry the long one's tail.
        const Fed fed = Feed(Frame(9, body) + Frame(10, "y"), {});
        ASSERT_EQ(fed.frames.size(), 2u);
        EXPECT_EQ(fed.frames[0].second, body);
        EXPECT_EQ(fed.frames[1].second, "y");
    }
}

TEST(CommandFrameReader, LengthLimitsAndMagicAreEnforced) {
    // The first three have a good magic, so the length must be what fails; the last two have a
    // valid length, so it must be the magic. "-vat" is the right magic in reverse byte order.
    const struct {
        std::string header;
        CCommandFrameReader::Status expected;
    } cases[] = {
        {Header("tav-", 0), CCommandFrameReader::kBadLength},
        {Header("tav-", kCommandFrameMaxBody + 1), CCommandFrameReader::kBadLength},
        {Header("tav-", 0xFFFFFFFFu), CCommandFrameReader::kBadLength},
        {Header("TAV-", 5), CCommandFrameReader::kBadMagic},
        {Header("-vat", 5), CCommandFrameReader::kBadMagic},
    };
    for (const auto& c : cases) {
        const Fed fed = Feed(Frame(1, "<ok/>") + c.header + "<x/>", {});
        EXPECT_EQ(fed.frames.size(), 1u);
        EXPECT_EQ(fed.error, c.expected);
        EXPECT_EQ(fed.errorOffset, 21u);  // the bad frame starts after the good one
    }
    // The limit itself is still allowed; one byte more is refused above.
    const std::string largest(kCommandFrameMaxBody, 'z');
    const Fed fed = Feed(Frame(3, largest), {});
    ASSERT_EQ(fed.frames.size(), 1u);
    EXPECT_EQ(fed.frames[0].second.size(), kCommandFrameMaxBody);
}

TEST(CommandFrameReader, StaysFailedAfterABadHeader) {
    CCommandFrameReader reader;
    const std::string bad = Header("xxxx", 4);
    std::memcpy(reader.Space(), bad.data(), bad.size());
    EXPECT_EQ(reader.Commit(16), CCommandFrameReader::kBadMagic);
    // Neither NextFrame nor further bytes clear the error: there is no way to find the next frame
    // boundary after a bad header.
    EXPECT_EQ(reader.SpaceSize(), 0);
    reader.NextFrame();
    EXPECT_EQ(reader.Commit(1), CCommandFrameReader::kBadMagic);
}
