// The page model against the simulated CMS's device state: load, the apply
// rule (unchanged sends nothing, a change sends the whole record once, a
// refusal keeps the stored record so the next apply sends again), without pixels.
#include <cstring>
#include <functional>

#include "device/config/IZDevCfg.h"
#include "pages/ParamPageModel.h"
#include "pages/tests/PageTestSupport.h"
#include "tests/support/cms/SimElement.h"

namespace {

using PlatformModel = ParamPageModel<IZDevCfg, PlatformInfo>;

// The model reaches the device only through these three member pointers: the first gets the
// interface from the device configuration, the second reads a record through it and the third
// writes one.
const PageRecordOps<IZDevCfg, PlatformInfo> kPlatformOps{&IDeviceConfig::GetDevCfg, &IZDevCfg::GetPlatformInfo,
                                                         &IZDevCfg::SetPlatformInfo};

class ParamPageModelTest : public SimPageTest {
protected:
    // The base fixture attaches the device without looking at the result. Attaching again here
    // with the same arguments makes a failed attach stop the test before a load is blamed for it.
    // The record is stored last, because the state object exists only after the base set-up.
    void SetUp() override {
        SimPageTest::SetUp();
        ASSERT_EQ(context.m_device->Attach(context.m_channel, kPu, "1000", "session-42"), 0);
        StorePlatform("192.168.100.200", 7000);
    }
    // Sets what the next load will see. A test may call it again between two loads to change the
    // record under a model that already holds the old one.
    void StorePlatform(const std::string& cmsIp, int cmsPort) {
        cmssim::SimElement fields;
        fields.Add("cmsIp", cmsIp);
        fields.Add("cmsPort", cmsPort);
        fields.Add("mdsIp", "10.0.0.2");
        fields.Add("mdsPort", 7100);
        fields.Add("protocol", 1);
        fields.Add("isConCms", 1);
        state->Store("PlatformInfo", kPu, fields);
    }
    // Each call gives a new model with nothing loaded. Of the target's strings the request carries
    // "1000" as its domainId, not the longer path after it.
    PlatformModel Model() { return PlatformModel(context.m_device, {kPu, "1000", "1000\\2000"}, kPlatformOps); }
};

// What the controls would read: the stored record with one edit.
std::function<bool(PlatformInfo&)> Edited(const PlatformModel& model, std::function<void(PlatformInfo&)> edit) {
    // The model is held by reference, so the returned reader must not outlive it. Stored() is
    // asked when the apply runs, not when the reader is made, so every step edits the record as
    // the step before left it.
    return [&model, edit](PlatformInfo& fresh) {
        fresh = model.Stored();
        edit(fresh);
        return true;
    };
}

TEST_F(ParamPageModelTest, LoadFillsTheStoredRecordFromTheDevice) {
    PlatformModel model = Model();
    ASSERT_EQ(model.Load(), PageLoad::Loaded);
    EXPECT_STREQ(model.Stored().cmsIp, "192.168.100.200");
    EXPECT_EQ(model.Stored().cmsPort, 7000);
    EXPECT_EQ(model.Stored().isConCms, 1);
    EXPECT_EQ(LastField("GetPlatformInfo", "puId"), kPu);
    EXPECT_EQ(LastField("GetPlatformInfo", "domainId"), "1000");

    // The model was loaded before, yet the second load must report its own failure and not the
    // earlier success. Only a result other than 0 is asked for, not the code itself.
    state->Fail("GetPlatformInfo", 3);
    EXPECT_EQ(model.Load(), PageLoad::Failed);
    EXPECT_NE(model.LastResult(), 0);

    // Without a device there is no interface to call. The reader given to Apply accepts, so the
    // answer cannot come from a failed check.
    PlatformModel unbound(nullptr, {kPu, "1000", ""}, kPlatformOps);
    EXPECT_EQ(unbound.Load(), PageLoad::NoInterface);
    EXPECT_EQ(unbound.Apply([](PlatformInfo&) { return true; }), PageApply::NoInterface);
}

TEST_F(ParamPageModelTest, TheApplyRuleSendsOnlyChangesAndKeepsRefusedOnesPending) {
    PlatformModel model = Model();
    ASSERT_EQ(model.Load(), PageLoad::Loaded);
    auto setPort = [](int port) { return [port](PlatformInfo& r) { r.cmsPort = port; }; };
    const struct Step {
        const char* what;
        std::function<void(PlatformInfo&)> edit;
        int refuseWith;  // 0: the device accepts
        PageApply result;
        // A running total, as the simulator's list of requests is not emptied between steps. A
        // refused request counts too, hence 0, 1, 1, 2, 3, and the steps only work in this order.
        size_t setsSoFar;
    } steps[] = {
        {"untouched", [](PlatformInfo&) {}, 0, PageApply::Unchanged, 0},
        {"one field changed", setPort(8000), 0, PageApply::Sent, 1},
        {"the same again", setPort(8000), 0, PageApply::Unchanged, 1},
        {"refused", setPort(9000), 5, PageApply::Refused, 2},
        {"sent again after the refusal", setPort(9000), 0, PageApply::Sent, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Heal takes back the refusal set by an earlier step; without it the last step would be
        // refused again.
        if (step.refuseWith)
            state->Fail("SetPlatformInfo", step.refuseWith);
        else
            state->Heal("SetPlatformInfo");
        // The stored port goes 7000, then 8000 once the device accepts it. The refused 9000 leaves
        // 8000 stored, so the same edit still differs in the last step and is sent again.
        EXPECT_EQ(model.Apply(Edited(model, step.edit)), step.result);
        EXPECT_EQ(Count("SetPlatformInfo"), step.setsSoFar);
    }
    EXPECT_EQ(model.Stored().cmsPort, 9000);
    // The whole record travels, field by field.
    EXPECT_EQ(LastField("SetPlatformInfo", "puId"), kPu);
    // Only the port was ever edited; the addresses and the other numbers must go out with it as
    // they were loaded.
    EXPECT_EQ(LastField("SetPlatformInfo", "cmsIp"), "192.168.100.200");
    EXPECT_EQ(LastField("SetPlatformInfo", "cmsPort"), "9000");
    EXPECT_EQ(LastField("SetPlatformInfo", "mdsIp"), "10.0.0.2");
    EXPECT_EQ(LastField("SetPlatformInfo", "mdsPort"), "7100");
    EXPECT_EQ(LastField("SetPlatformInfo", "protocol"), "1");
    EXPECT_EQ(LastField("SetPlatformInfo", "isConCms"), "1");
}

TEST_F(ParamPageModelTest, AFailedCheckSendsNothing) {
    PlatformModel model = Model();
    ASSERT_EQ(model.Load(), PageLoad::Loaded);
    // The port is changed before the reader returns false, so there is a difference that would be
    // sent if the reader's answer were ignored.
    EXPECT_EQ(model.Apply([](PlatformInfo& fresh) {
        fresh.cmsPort = 1;
        return false;
    }),
              PageApply::CheckFailed);
    EXPECT_EQ(Count("SetPlatformInfo"), 0u);
}

TEST_F(ParamPageModelTest, AShorterTextFromTheDeviceLeavesNoStaleBytes) {
    // A long address first, then a shorter one: what the controls read back
    // from a zero-filled record must equal the stored record.
    PlatformModel model = Model();
    ASSERT_EQ(model.Load(), PageLoad::Loaded);
    // The new address has 8 characters, the old one 15. Written over the old text without
    // clearing, it would leave "00.200" behind its terminator: equal as a string, but different
    // byte for byte.
    StorePlatform("10.0.0.1", 7000);
    ASSERT_EQ(model.Load(), PageLoad::Loaded);
    // This reader starts from the empty record, not from Stored(), so it has to set all six
    // fields. One left out would differ from the stored record and turn the result into a send.
    EXPECT_EQ(model.Apply([](PlatformInfo& fresh) {
        std::strcpy(fresh.cmsIp, "10.0.0.1");
        fresh.cmsPort = 7000;
        std::strcpy(fresh.mdsIp, "10.0.0.2");
        fresh.mdsPort = 7100;
        fresh.protocol = 1;
        fresh.isConCms = 1;
        return true;
    }),
              PageApply::Unchanged);
    EXPECT_EQ(Count("SetPlatformInfo"), 0u);
}

// A record whose requests carry a port number, through calls; a control that
// could not hold the device's baud rate showed another one.
TEST_F(ParamPageModelTest, WhatAControlLeftAsShownGoesBackAsTheDeviceReportedIt) {
    cmssim::SimElement port;
    for (const auto& [name, value] :
         {std::pair{"serialNo", 1}, {"baudRate", 14400}, {"dataBit", 8}, {"stopBit", 1}, {"verify", 0}})
        port.Add(name, value);
    // The key joins the unit and the port number, "PU-1|1", so this record answers only for port 1
    // of the unit.
    state->Store("SerialParameter", std::string(kPu) + "|1", port);
    // The get call needs a port number, for which the plain member pointers have no place. The
    // lambdas bind it together with the unit and the domains; the set call takes no number besides
    // the record.
    const PageRecordCalls<IZDevCfg, SerialParameter> calls{
        &IDeviceConfig::GetDevCfg,
        [](IZDevCfg& dev, SerialParameter* record) { return dev.GetSerialParameter(kPu, 1, "1000", "1000", record); },
        [](IZDevCfg& dev, const SerialParameter* record) {
            return dev.SetSerialParameter(kPu, "1000", "1000", record);
        }};
    ParamPageModel<IZDevCfg, SerialParameter> model(context.m_device, {kPu, "1000", "1000"}, calls);
    // Before the first load there is no stored record to compare with, so the apply is turned down
    // although the reader accepts.
    EXPECT_EQ(model.Apply([](SerialParameter&) { return true; }), PageApply::NotLoaded);
    ASSERT_EQ(model.Load(), PageLoad::Loaded);
    EXPECT_EQ(LastField("GetSerialParameter", "serialNo"), "1");
    SerialParameter shown = model.Stored();
    shown.baudRate = 9600;  // the nearest item the list had
    // From here the model knows two values for the baud rate: 14400 as stored and 9600 as shown. A
    // read that gives 9600 means the control was not touched and stands for 14400.
    model.MarkShown(shown);

    // Starts from what the controls show, not from Stored(), as a page reading its widgets would.
    // The record `shown` itself never changes, so each apply begins with verify 0 and baud rate
    // 9600 again.
    const auto reads = [&shown](std::function<void(SerialParameter&)> edit) {
        return [&shown, edit](SerialParameter& fresh) {
            fresh = shown;
            edit(fresh);
            return true;
        };
    };
    EXPECT_EQ(model.Apply(reads([](SerialParameter&) {})), PageApply::Unchanged);
    EXPECT_EQ(Count("SetSerialParameter"), 0u) << "an untouched OK sends nothing";
    // Verify differs from what was shown and is taken from the read. The baud rate still reads
    // 9600, as shown, so 14400 takes its place in the request.
    EXPECT_EQ(model.Apply(reads([](SerialParameter& fresh) { fresh.verify = 2; })), PageApply::Sent);
    EXPECT_EQ(LastField("SetSerialParameter", "verify"), "2");
    EXPECT_EQ(LastField("SetSerialParameter", "baudRate"), "14400") << "as the device reported it";
    // The baud rate now differs from the shown 9600, so 4800 is a choice and goes out unchanged.
    // Verify reads 0 again while the last accepted record has 2; the 0 must be sent and not be
    // replaced by the stored 2.
    EXPECT_EQ(model.Apply(reads([](SerialParameter& fresh) { fresh.baudRate = 4800; })), PageApply::Sent);
    EXPECT_EQ(LastField("SetSerialParameter", "baudRate"), "4800") << "a chosen value goes out";
    EXPECT_EQ(LastField("SetSerialParameter", "verify"), "0") << "the read sets what the controls show";
}

}  // namespace
