#pragma once
// A device-configuration object attached to the simulated CMS whose device
// state answers every configuration request, with helpers for the tables.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TavUnknownImpl.h"
#include "device/config/IAlarmCfg.h"
#include "device/config/IPTZCfg.h"
#include "device/config/IZDevCfg.h"
#include "device/config/IZVideoCfg.h"
#include "device/tests/DeviceTestSupport.h"
#include "tests/support/cms/SimDeviceState.h"

using Names = std::vector<std::string>;

// The domain and route the table tests send with every request.
constexpr const char* kDomain = "1000";
constexpr const char* kRoute = "11\\22";

// The envelope fields, then the rest.
inline Names Envelope(std::initializer_list<std::string> rest) {
    Names names = {"sessionId", "domainId", "domainNode"};
    names.insert(names.end(), rest);
    return names;
}

template <size_t N>
void Put(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
}

// Whole records compared byte for byte.
template <class Record>
bool SameBytes(const Record& a, const Record& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Collects the raw rows of a list query.
// Every Set record with distinct values, and the Get record it must come back as.
template <class Record>
struct Pair {
    Record sent{};
    Record got{};
};

class RawRows : public TavUnknownImpl<IDataLogCB> {
public:
    int32_t OnBegin(int first, int last) override {
        begins.push_back({first, last});
        return 0;
    }
    int32_t OnData(const void* record, int size) override {
        rows.emplace_back(static_cast<const char*>(record), static_cast<const char*>(record) + size);
        return 0;
    }
    int32_t OnEnd(int total, int session) override {
        ends.push_back({total, session});
        return 0;
    }
    void Clear() {
        begins.clear();
        ends.clear();
        rows.clear();
    }
    template <class Record>
    Record Row(size_t index) const {
        Record record;
        std::memcpy(&record, rows.at(index).data(), sizeof record);
        return record;
    }

    std::vector<std::pair<int, int>> begins;
    std::vector<std::pair<int, int>> ends;
    std::vector<std::vector<char>> rows;
};

class ConfigTest : public AttachedDeviceTest {
protected:
    void SetUp() override {
        AttachedDeviceTest::SetUp();
        state = std::make_unique<cmssim::SimDeviceState>(sim);
        video = device->GetVideoCfg();
        dev = device->GetDevCfg();
        alarm = device->GetAlarmCfg();
        ptz = device->GetPTZCfg();
    }
    void TearDown() override {
        for (ITavUnknown* sub : std::initializer_list<ITavUnknown*>{video, dev, alarm, ptz})
            if (sub) sub->Release();
        AttachedDeviceTest::TearDown();
    }
    // The last recorded request of that type as its printed body.
    std::string LastBody(const std::string& type) {
        auto requests = sim.RequestsOfType(type);
        return requests.empty() ? std::string() : requests.back().body;
    }

    std::unique_ptr<cmssim::SimDeviceState> state;
    IZVideoCfg* video = nullptr;
    IZDevCfg* dev = nullptr;
    IAlarmCfg* alarm = nullptr;
    IPTZCfg* ptz = nullptr;
};

// One operation of a table: its message, the request's fields in order, the
// call, and the results without answer and for an answer refused with code 7.
struct OpRow {
    std::string type;
    Names fields;
    std::function<int32_t()> call;
    int32_t noAnswer;
    int32_t refused;                        // 7 where the operation returns the answer's own code
    std::function<void()> check = nullptr;  // after the call succeeded: the record filled from the answer
};

// Runs every row: success with its fields and record, then refused, malformed
// (no resultCode) and unanswered.
inline void RunRows(ConfigTest& test, cmssim::CmsSimulator& sim, cmssim::SimDeviceState& state, SteppedClock& clock,
                    const std::vector<OpRow>& rows) {
    for (const OpRow& row : rows) {
        SCOPED_TRACE(row.type);
        ASSERT_EQ(row.call(), 0);
        auto requests = sim.RequestsOfType(row.type);
        ASSERT_FALSE(requests.empty());
        Names names;
        for (const auto& field : requests.back().message.Fields().Children()) names.push_back(field.Name());
        EXPECT_EQ(names, row.fields);
        if (row.check) row.check();
    }
    for (const OpRow& row : rows) {
        SCOPED_TRACE(row.type);
        state.Fail(row.type, 7);
        EXPECT_EQ(row.call(), row.refused);
        state.AnswerWith(row.type, cmssim::SimMessage());
        EXPECT_EQ(row.call(), row.refused == 7 ? -1 : row.refused);
        state.Ignore(row.type);
        EXPECT_EQ(RunAdvancing(clock, row.call), row.noAnswer);
        state.Heal(row.type);
    }
    (void)test;
}

// Every request the simulator recorded passes xmllint. Fails loudly when
// xmllint (Debian package libxml2-utils) is missing.
inline void ExpectRequestsWellFormed(cmssim::CmsSimulator& sim) {
    ASSERT_EQ(std::system("command -v xmllint >/dev/null 2>&1"), 0)
        << "xmllint is missing: install the Debian package libxml2-utils";
    char pattern[] = "/tmp/zevo-device-xml-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    auto requests = sim.Requests();
    ASSERT_FALSE(requests.empty());
    std::string files;
    for (size_t i = 0; i < requests.size(); ++i) {
        std::string path = folder + "/" + std::to_string(i) + ".xml";
        std::ofstream(path, std::ios::binary) << requests[i].body;
        files += " '" + path + "'";
    }
    std::string command = "xmllint --noout" + files + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output, "");
    std::system(("rm -rf '" + folder + "'").c_str());
}
