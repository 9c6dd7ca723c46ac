#pragma once
// Release as every recording writer does it: the file is closed, then the
// object goes. The writer's own deleting destructor frees it, so it still
// goes in the heap of the library that made it.
#include "recordmkv/IZRecordMKV.h"

class RecordWriterBase : public IZRecordMKV {
public:
    void Release() final {
        Close();
        delete this;
    }
};
