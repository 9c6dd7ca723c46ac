#pragma once
// The settings file held in memory, answering as the shared settings object does.
#include <map>
#include <string>

#include "xml/ICuConfig.h"

class MemorySettings : public ICuConfig {
public:
    void Release() override {}
    int Load(const char*) override { return 0; }
    const char* GetValue(const char* section, const char* key) override {
        auto found = values.find(std::string(section) + "/" + key);
        return found == values.end() ? nullptr : found->second.c_str();
    }
    int SetValue(const char* section, const char* key, const char* value) override {
        values[std::string(section) + "/" + key] = value ? value : "";
        return 0;
    }
    std::map<std::string, std::string> values;
};
