// The receiver cuts the answer and frames out of any split of the bytes and
// refuses what would overrun its buffer.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "talk/koltalk/CTalkReceiver.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends four bytes: in network order when bigEndian is set, otherwise in the host's own order.
void PutWord(Bytes& bytes, uint32_t word, bool bigEndian) {
    if (bigEndian) word = htonl(word);
    const auto* p = reinterpret_cast<const uint8_t*>(&word);
    bytes.insert(bytes.end(), p, p + 4);
}

// An answer has the layout of the request, so the request builder makes it and only the fields a
// device fills are patched afterwards. The buffer is sized first because the builder writes
// through a bare pointer.
Bytes Answer(TalkMode mode, int32_t result) {
    TalkMediaInfo media{};
    std::strcpy(media.pu_id, "pu-7");
    media.channel = 3;
    Bytes bytes(TalkRequestSize(mode));
    BuildTalkRequest(mode, media, "u", "p", bytes.data());
    if (mode == TalkMode::Proxy) {
        uint32_t magic = htonl(kTalkMagic);
        std::memcpy(&bytes[40], &magic, 4);  // the device fills the base magic
    }
    // The result is the last word of the answer. It is stored in host order for both modes: 0
    // reads the same either way, and the refusing cases need only a nonzero value.
    std::memcpy(&bytes[bytes.size() - 4], &result, 4);
    return bytes;
}

// Builds a 16-byte header of four words (magic, sequence, 20 times the sequence, payload length)
// followed by the payload. Sequence 3 with three bytes of payload gives 3, 60 and 3 after the
// magic, 19 bytes in all. Proxy headers are big-endian and direct ones are in host order.
Bytes FrameBytes(TalkMode mode, uint32_t sequence, const Bytes& payload) {
    Bytes bytes;
    bool big = mode == TalkMode::Proxy;
    PutWord(bytes, kTalkMagic, big);
    PutWord(bytes, sequence, big);
    PutWord(bytes, sequence * 20, big);
    PutWord(bytes, static_cast<uint32_t>(payload.size()), big);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// What one run of Feed saw. Entry i of payloads belongs to entry i of sequences, since both are
// appended on the same event.
struct Outcome {
    int accepted = 0;
    std::vector<Bytes> payloads;
    std::vector<uint32_t> sequences;
    bool failed = false;
    std::string note;
};

// Feeds `input` in pieces of at most `piece` bytes, as a socket might give them.
Outcome Feed(TalkMode mode, const Bytes& input, size_t piece) {
    CTalkReceiver receiver(mode);
    Outcome out;
    size_t at = 0;
    while (at < input.size() && !out.failed) {
        // Three limits apply: the piece size, what the receiver still wants, and what is left of
        // the input. With a piece of 100 and 16 bytes missing, 16 are copied, so one Commit never
        // spans two messages. The loop advances only while Missing() is above zero.
        size_t take = std::min({piece, receiver.Missing(), input.size() - at});
        std::memcpy(receiver.Space(), &input[at], take);
        at += take;
        switch (receiver.Commit(take)) {
        case CTalkReceiver::Event::Accepted:
            ++out.accepted;
            break;
        case CTalkReceiver::Event::Frame: {
            ZTalkFrameHeader header;
            // The header is copied out rather than cast, so the frame's address needs no
            // particular alignment. Its fields are compared in host order in both modes, which
            // makes the receiver responsible for converting proxy headers.
            std::memcpy(&header, receiver.Frame(), sizeof header);
            EXPECT_EQ(header.magic, kTalkMagic);
            out.sequences.push_back(header.sequence);
            // The payload starts right after the 16-byte header. It is copied because the receiver
            // is gone when Feed returns.
            out.payloads.emplace_back(receiver.Frame() + 16, receiver.Frame() + 16 + header.length);
            break;
        }
        case CTalkReceiver::Event::Failed:
            out.failed = true;
            out.note = receiver.Note();
            break;
        case CTalkReceiver::Event::More:
            break;
        }
    }
    return out;
}

// Sends one answer and three frames (160, 0 and 3 bytes of payload) in each mode, once for every
// piece size from a single byte up to the whole input.
TEST(TalkReceiver, AnswerAndFramesSurviveEverySplitInBothByteOrders) {
    for (TalkMode mode : {TalkMode::Direct, TalkMode::Proxy}) {
        Bytes input = Answer(mode, 0);
        Bytes first = FrameBytes(mode, 1, Bytes(160, 0xd5));
        Bytes empty = FrameBytes(mode, 2, {});
        Bytes third = FrameBytes(mode, 3, Bytes{1, 2, 3});
        for (const Bytes* frame : {&first, &empty, &third}) input.insert(input.end(), frame->begin(), frame->end());
        for (size_t piece = 1; piece <= input.size(); ++piece) {
            Outcome out = Feed(mode, input, piece);
            // These two checks are ASSERTs because the lines below index payloads 0 to 2, which
            // exist only if all three frames arrived.
            ASSERT_FALSE(out.failed) << out.note;
            EXPECT_EQ(out.accepted, 1);
            ASSERT_EQ(out.sequences, (std::vector<uint32_t>{1, 2, 3})) << "piece " << piece;
            EXPECT_EQ(out.payloads[0], Bytes(160, 0xd5));
            EXPECT_TRUE(out.payloads[1].empty());  // a zero-length frame is delivered, not taken as a close
            EXPECT_EQ(out.payloads[2], (Bytes{1, 2, 3}));
        }
    }
}

TEST(TalkReceiver, RefusesBadAnswersAndFramesThatWouldOverrun) {
    struct Case {
        const char* name;
        TalkMode mode;
        Bytes input;
        const char* note;
    };
    Bytes badMagic = Answer(TalkMode::Direct, 0);
    // Spoils one byte of the first word, where a direct answer carries its magic.
    badMagic[0] = 0;
    Bytes badBase = Answer(TalkMode::Proxy, 0);
    // Byte 40 is the first byte of the base magic that Answer wrote, so the rest of the proxy
    // answer stays valid.
    badBase[40] = 0;
    Bytes tooLong = Answer(TalkMode::Direct, 0);
    Bytes header = FrameBytes(TalkMode::Direct, 1, {});
    uint32_t length = kTalkMaxPayload + 1;
    // Overwrites the length word at offset 12 with one more than the largest payload. No payload
    // follows, so the receiver has to refuse on the header alone.
    std::memcpy(&header[12], &length, 4);
    tooLong.insert(tooLong.end(), header.begin(), header.end());
    Bytes proxyGarbage = Answer(TalkMode::Proxy, 0);
    // Sixteen bytes make exactly one frame header, here with a wrong magic after a good answer.
    proxyGarbage.insert(proxyGarbage.end(), 16, 0xEE);
    const Case cases[] = {
        {"refused direct", TalkMode::Direct, Answer(TalkMode::Direct, 5), "Tav device talk server response fail"},
        {"refused proxy", TalkMode::Proxy, Answer(TalkMode::Proxy, 1), "proxy talk server response fail"},
        {"direct magic", TalkMode::Direct, badMagic, "HI_TALK_REQ_T magic"},
        {"proxy base magic", TalkMode::Proxy, badBase, "base_req magic"},
        {"length above the buffer", TalkMode::Direct, tooLong, "above"},
        {"proxy frame magic", TalkMode::Proxy, proxyGarbage, "RECV_DATA server response's proxy_talk_req_t"},
    };
    for (const Case& c : cases) {
        // The piece is as large as the input, so the receiver's own Missing() sets the size of
        // each step.
        Outcome out = Feed(c.mode, c.input, c.input.size());
        EXPECT_TRUE(out.failed) << c.name;
        // The expected note is only a fragment to be found in the receiver's text, so the wording
        // around it may change.
        EXPECT_NE(out.note.find(c.note), std::string::npos) << c.name << ": " << out.note;
    }
    // A frame of exactly the largest length fits.
    Bytes largest = Answer(TalkMode::Direct, 0);
    Bytes frame = FrameBytes(TalkMode::Direct, 9, Bytes(kTalkMaxPayload, 7));
    largest.insert(largest.end(), frame.begin(), frame.end());
    Outcome out = Feed(TalkMode::Direct, largest, 4096);
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(out.sequences, std::vector<uint32_t>{9});
}

// The names that differ only in letter case from the usual spelling still get a mode, while
// unlisted, empty and null names all give Unsupported.
TEST(TalkWire, ModeFollowsTheAdapterNameWithoutRegardToCase) {
    EXPECT_EQ(TalkModeOfAdapter("ZevoPlayCtrlTav"), TalkMode::Direct);
    EXPECT_EQ(TalkModeOfAdapter("zevoplayctrlhik"), TalkMode::Proxy);
    EXPECT_EQ(TalkModeOfAdapter("ZEVOPLAYCTRLDAH"), TalkMode::Proxy);
    EXPECT_EQ(TalkModeOfAdapter("ZevoPlayCtrlHBN"), TalkMode::Unsupported);
    EXPECT_EQ(TalkModeOfAdapter("ZevoPlayCtrlXMT"), TalkMode::Unsupported);
    EXPECT_EQ(TalkModeOfAdapter(""), TalkMode::Unsupported);
    EXPECT_EQ(TalkModeOfAdapter(nullptr), TalkMode::Unsupported);
}

}  // namespace
