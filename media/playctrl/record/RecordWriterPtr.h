#pragma once
// Ownership of a recording writer: Release closes the file and frees the
// writer in the library that made it.
#include "common/ReleasePtr.h"
#include "recordmkv/IZRecordMKV.h"

using RecordWriterPtr = ReleasePtr<IZRecordMKV>;
