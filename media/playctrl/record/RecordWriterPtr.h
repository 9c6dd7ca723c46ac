#pragma once
// Ownership of a recording writer: Release closes the file and frees the
// writer in the library that made it.
#include <memory>

#include "recordmkv/IZRecordMKV.h"

struct ReleaseRecordWriter {
    void operator()(IZRecordMKV* writer) const {
        if (writer != nullptr) writer->Release();
    }
};
using RecordWriterPtr = std::unique_ptr<IZRecordMKV, ReleaseRecordWriter>;
