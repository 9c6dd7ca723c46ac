/*
 * Forwards language, configuration, command, session and message boxes to the page context it
 * wraps, and answers ability, rights and preview calls from its own fields. A test sets those
 * fields first, runs the sheet and then reads the vectors, which keep the arguments in call order.
 * The two ability lookups share one record, so they succeed or fail together.
 */
#pragma once
// The video sheet's context over the simulated CMS: the page context of
// PageTestSupport.h plus a capability record the test sets (none by default),
// a rights answer and a record of preview calls.
#include <cstring>
#include <optional>
#include <vector>

#include "pages/tests/PageTestSupport.h"
#include "plugins/rtvideo/pages/IVideoSheetContext.h"
#include "plugins/rtvideo/pages/tests/ChannelRecord.h"

// A channel record of the test device in domain 1000.
inline ZPlayChannelInfo TestChannel(const char* guId) {
    ZPlayChannelInfo channel = ChannelRecord(guId);
    // Runs after ChannelRecord so that it replaces the device id set there; the 16 characters need
    // 17 bytes with the terminator.
    std::strcpy(channel.deviceId, "1000000000000001");
    return channel;
}

class SimVideoContext : public IVideoSheetContext {
public:
    explicit SimVideoContext(SimPageContext& page) : m_page(page) {}

    IZLanguage* Language() override { return m_page.Language(); }
    IDeviceConfig* DeviceConfig() override { return m_page.DeviceConfig(); }
    IZevoCommand* Command() override { return m_page.Command(); }
    std::string SessionId() override { return m_page.SessionId(); }
    std::string LoginDomainId() override { return m_page.LoginDomainId(); }
    int ShowMessageBox(QWidget* parent, const std::wstring& text, const std::wstring& caption, UINT flags) override {
        return m_page.ShowMessageBox(parent, text, caption, flags);
    }
    int GetDeviceAbility(const ZPlayChannelInfo* channel, int number, DeviceAbilityRecord* out) override {
        // Logged before the ability check, so failed queries count too. A null channel adds no
        // device, which can leave abilityDevices shorter than abilityQueries.
        abilityQueries.push_back(number);
        if (channel) abilityDevices.push_back(channel->deviceId);
        if (!ability) return 0;
        if (out) *out = *ability;
        return 1;
    }
    int FindDeviceAbility(DeviceAbilityRecord* out, const std::string& key) override {
        lookedUp.push_back(key);
        if (!ability) return 0;
        if (out) *out = *ability;
        return 1;
    }
    int CheckRight(const char*) override { return previewRight ? 1 : 0; }
    void PlayPreview(QWidget* window, ZPlayChannelInfo*) override { previews.push_back(window); }
    void StopPreview(QWidget* window) override { stopped.push_back(window); }

    // While empty, both lookups return 0 and leave the output untouched.
    std::optional<DeviceAbilityRecord> ability;
    bool previewRight = false;
    std::vector<int> abilityQueries;
    std::vector<std::string> abilityDevices;
    std::vector<std::string> lookedUp;
    std::vector<QWidget*> previews;
    std::vector<QWidget*> stopped;

private:
    // Not owned: the page context must outlive this object.
    SimPageContext& m_page;
};
