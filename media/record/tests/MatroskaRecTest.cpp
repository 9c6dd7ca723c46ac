/*
 * Tests that the loader takes the Matroska writer from a folder set at run time, and that a writer
 * obtained this way produces a file. A failed load must not stick, so the library is copied in
 * between two calls on the same loader.
 */
#include <gtest/gtest.h>

#include "TestMedia.h"
#include "record/CMatroskaRec.h"

namespace {

// Compares the four-byte EBML header ID, so it proves the container family and not the content.
// The size test comes first to keep the indexing in range.
bool StartsLikeMatroska(const std::string& path) {
    Bytes head = ReadFileBytes(path);
    return head.size() > 4 && head[0] == 0x1A && head[1] == 0x45 && head[2] == 0xDF && head[3] == 0xA3;
}

}  // namespace

TEST(MatroskaRec, LoadsTheWriterFromItsFolderAndRetriesAfterAFailedLoad) {
    TempFolder folder("mkvloader");
    CMatroskaRec loader;
    loader.SetModuleDir(folder.Path());
    EXPECT_EQ(loader.ModuleDir(), folder.Path() + "/");
    EXPECT_EQ(loader.CreateRecordMKV(), nullptr) << "no library in the folder yet";

    int status = 0;
    RunCommand("cp '" ZEVO_BIN_DIR "/ZevoRecordMKV.so' '" + folder.Path() + "/'", &status);
    ASSERT_EQ(status, 0);
    IZRecordMKV* writer = loader.CreateRecordMKV();
    ASSERT_NE(writer, nullptr) << "the next call loads the library now in place";
    std::string file = folder.File("rec.mkv");
    RecordWriterParam param{640, 480, 8000.0f};
    writer->SetParam(&param);
    EXPECT_EQ(writer->Open(file.c_str(), "wb+"), 0);
    // The writer is released before the file is read back.
    writer->Release();
    EXPECT_TRUE(StartsLikeMatroska(file));

    // A second writer must also come from a loader whose library is already in use.
    IZRecordMKV* second = loader.CreateRecordMKV();
    ASSERT_NE(second, nullptr);
    second->Release();
}

TEST(MatroskaRec, TheSharedLoaderIsOneObject) {
    EXPECT_EQ(&CMatroskaRec::Instance(), &CMatroskaRec::Instance());
    CMatroskaRec loader;
    loader.SetModuleDir(ZEVO_BIN_DIR);
    IZRecordMKV* writer = loader.CreateRecordMKV();
    ASSERT_NE(writer, nullptr);
    writer->Release();
}
