/*
 * Tests the raw writer by wrapping payloads in frame headers, writing them and comparing the whole
 * file with the expected bytes. Frame headers must be stripped, and calls without an open file
 * must fail.
 */
#include <gtest/gtest.h>

#include "TestMedia.h"
#include "record/CPrivateRec.h"
#include "stream/ZFrameHeader.h"

TEST(PrivateRec, TheFileIsTheHeaderAndThePayloadsBackToBack) {
    TempFolder folder("raw");
    std::string file = folder.File("rec.hbn");
    std::vector<Bytes> frames = {
        WrapFrame({1, 2, 3}, 1, kZFrameTypeVideoKey, kZFrameCodecGeneric, 0, 0),
        WrapFrame({4}, 2, kZFrameTypeAudio, kZFrameCodecPcma, 0, 0),
        WrapFrame({}, 3, kZFrameTypeVideo, kZFrameCodecGeneric, 0, 0),
        WrapFrame({5, 6}, 4, kZFrameTypeEndOfStream, 0, 0, 0),
    };
    Bytes header = {'H', 'D', 'R'};
    {
        CPrivateRec writer;
        EXPECT_EQ(writer.WriteHeader(header.data(), 3), -1) << "no file open";
        ASSERT_EQ(writer.Open(file.c_str(), "wb+"), 0);
        EXPECT_EQ(writer.WriteHeader(header.data(), 3), 3);
        // The return value is the payload size: the empty frame gives 0, which is not a failure,
        // and the end-of-stream frame's two bytes are stored like the others.
        int expected[] = {3, 1, 0, 2};
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(writer.WriteFrame(frames[i].data(), int(frames[i].size())), expected[i]) << i;
        // The buffer is one byte shorter than the payload length its header announces. The
        // comparison below also shows that this refused frame left nothing in the file.
        EXPECT_EQ(writer.WriteFrame(frames[0].data(), int(frames[0].size()) - 1), -1) << "payload past the length";
        EXPECT_EQ(writer.Close(), 0);
        EXPECT_EQ(writer.WriteFrame(frames[0].data(), int(frames[0].size())), -1) << "closed";
    }
    EXPECT_EQ(ReadFileBytes(file), (Bytes{'H', 'D', 'R', 1, 2, 3, 4, 5, 6}));

    // The same mode "wb+" would truncate the file under plain fopen; the 9 bytes must still be
    // there.
    CPrivateRec again;
    EXPECT_EQ(again.Open(file.c_str(), "wb+"), -1) << "an existing file is never overwritten";
    EXPECT_EQ(ReadFileBytes(file).size(), 9u);
}
