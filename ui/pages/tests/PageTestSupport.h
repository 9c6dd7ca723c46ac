#pragma once
// A page context over the simulated CMS: a device-configuration object on a
// channel to the simulator, whose device state answers the configuration
// requests, and the English language texts as they ship. Message boxes are
// recorded, not shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "command/IZevoCommand.h"
#include "device/CDeviceConfig.h"
#include "language/IZLanguage.h"
#include "pages/IParamPageContext.h"
#include "tests/support/cms/CmsSimulator.h"
#include "tests/support/cms/SimDeviceState.h"
#include "tests/support/cms/SteppedClock.h"

struct ShownMessage {
    std::wstring text;
    std::wstring caption;
    UINT flags;
};

class SimPageContext : public IParamPageContext {
public:
    IZLanguage* Language() override { return m_language; }
    IDeviceConfig* DeviceConfig() override { return m_device; }
    IZevoCommand* Command() override { return m_channel; }
    std::string SessionId() override { return "session-42"; }
    std::string LoginDomainId() override { return "1000"; }
    int ShowMessageBox(QWidget*, const std::wstring& text, const std::wstring& caption, UINT flags) override {
        messages.push_back({text, caption, flags});
        return 1;
    }

    std::vector<ShownMessage> messages;
    IZLanguage* m_language = nullptr;
    IDeviceConfig* m_device = nullptr;
    IZevoCommand* m_channel = nullptr;
};

class SimPageTest : public ::testing::Test {
protected:
    static constexpr const char* kPu = "PU-1";

    void SetUp() override {
        ASSERT_TRUE(sim.Start()) << sim.LastError();
        state = std::make_unique<cmssim::SimDeviceState>(sim);
        context.m_channel = ZevoCreateCommandWithClock(&clock);
        ASSERT_NE(context.m_channel, nullptr);
        ASSERT_EQ(context.m_channel->Connect("127.0.0.1", sim.Port(), 2000), 0);
        // As a sheet's: made for the sheet's device, the pages only borrow it.
        context.m_device = new CDeviceConfig(clock);
        context.m_device->Attach(context.m_channel, kPu, "1000", context.SessionId().c_str());
        context.m_language = ZevoCreateLanguage();
        const std::string texts = std::string(ZEVO_BIN_DIR) + "/tav/language/culanguage_en.xml";
        ASSERT_NE(context.m_language->Load(texts.c_str(), TRUE), -1) << "language file missing: " << texts;
    }
    void TearDown() override {
        if (context.m_device) context.m_device->Release();
        if (context.m_channel) context.m_channel->Release();
        if (context.m_language) context.m_language->Release();
    }

    // The requests of that type the simulator received.
    size_t Count(const std::string& type) const { return sim.RequestsOfType(type).size(); }
    std::string LastField(const std::string& type, const std::string& field) const {
        auto requests = sim.RequestsOfType(type);
        if (requests.empty()) return "<no request>";
        return requests.back().message.Fields().ChildText(field).value_or("<missing>");
    }

    cmssim::CmsSimulator sim;
    std::unique_ptr<cmssim::SimDeviceState> state;
    SteppedClock clock;
    SimPageContext context;
};
