#pragma once
// The slots of a client table, each doing nothing: a test's fake of a peer
// table derives from it and overrides only the slots its test looks at.
#include <cstdint>
#include <string>

#include "plugins/api/IZClientTable.h"

class ClientTableStub : public IZClientTable {
public:
    int Init(IZevoCommand*, const char*, const char*, const char*, const char*, const char*, const char*) override {
        return 0;
    }
    int Create(HWND, const RECT*, int) override { return 0; }
    int SetUserData(int) override { return 0; }
    HWND GetHwnd() override { return nullptr; }
    int Close() override { return 0; }
    void SetCaption(const std::wstring&) override {}
    int Control(int, intptr_t, intptr_t) override { return 0; }
    int Notify(int, void*, int, int) override { return 0; }
};
