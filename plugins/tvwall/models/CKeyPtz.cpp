#include "plugins/tvwall/models/CKeyPtz.h"

#include <cstring>

#include "common/StringUtil.h"
#include "device/ZevoDevice.h"
#include "device/config/IPTZCfg.h"

CKeyPtz::CKeyPtz() : m_config(CreateDevConfig()) {}

CKeyPtz::~CKeyPtz() {
    if (m_config) m_config->Release();
}

void CKeyPtz::Attach(IZevoCommand* command, const std::string& sessionId, const std::string& domainId) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_command = command;
    m_sessionId = sessionId;
    m_domainId = domainId;
}

IPTZCfg* CKeyPtz::Begin(const ST_GUID_KEY_INFO& camera) {
    if (!m_config || !m_command) return nullptr;
    const std::string domain = TextFromField(camera.domain, sizeof camera.domain);
    m_config->Attach(m_command, "", domain.c_str(), m_sessionId.c_str());
    return m_config->GetPTZCfg();
}

int CKeyPtz::Control(const ST_GUID_KEY_INFO& camera, int direction, int speed) {
    std::lock_guard<std::mutex> hold(m_lock);
    IPTZCfg* ptz = Begin(camera);
    if (!ptz) return -1;
    const std::string guId = TextFromField(camera.szGuID, sizeof camera.szGuID);
    const int result = ptz->ControlPTZCmd(guId.c_str(), m_domainId.c_str(), "", direction, speed);
    ptz->Release();
    return result;
}

int CKeyPtz::Preset(const ST_GUID_KEY_INFO& camera, int action, int presetNo) {
    std::lock_guard<std::mutex> hold(m_lock);
    IPTZCfg* ptz = Begin(camera);
    if (!ptz) return -1;
    PresetPoint point;
    std::memset(&point, 0, sizeof point);
    point.presetNo = static_cast<uint8_t>(presetNo);
    const std::string guId = TextFromField(camera.szGuID, sizeof camera.szGuID);
    const int result = ptz->SetPresetPoint(guId.c_str(), m_domainId.c_str(), "", action, &point);
    ptz->Release();
    return result;
}
