/*
 * Sends one PTZ or preset command per call. Control and Preset take m_lock and pass a request to
 * Run, which obtains the PTZ interface for the camera's domain, calls the request and releases the
 * interface. The lock is held throughout, so Attach waits for a command under way.
 */
#include "plugins/tvwall/models/CKeyPtz.h"

#include <cstring>

#include "common/StringUtil.h"
#include "device/DeviceConfigPtr.h"
#include "device/config/IPTZCfg.h"

void CKeyPtz::Attach(IZevoCommand* command, const std::string& sessionId, const std::string& domainId) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_command = command;
    m_sessionId = sessionId;
    m_domainId = domainId;
}

// Expects the caller to hold m_lock; locking it again here would hang.
int CKeyPtz::Run(const ST_GUID_KEY_INFO& camera, const std::function<int(IPTZCfg& ptz)>& request) {
    if (!m_command) return -1;
    const DeviceConfigPtr config =
        DeviceConfigFor({m_command, "", TextFromField(camera.domain, sizeof camera.domain), m_sessionId});
    IPTZCfg* ptz = config ? config->GetPTZCfg() : nullptr;
    if (!ptz) return -1;
    const int result = request(*ptz);
    ptz->Release();
    return result;
}

int CKeyPtz::Control(const ST_GUID_KEY_INFO& camera, int direction, int speed) {
    std::lock_guard<std::mutex> hold(m_lock);
    const std::string guId = TextFromField(camera.szGuID, sizeof camera.szGuID);
    return Run(camera,
               [&](IPTZCfg& ptz) { return ptz.ControlPTZCmd(guId.c_str(), m_domainId.c_str(), "", direction, speed); });
}

int CKeyPtz::Preset(const ST_GUID_KEY_INFO& camera, int action, int presetNo) {
    std::lock_guard<std::mutex> hold(m_lock);
    PresetPoint point;
    std::memset(&point, 0, sizeof point);
    // Eight bits hold the number only because KeyPreset has limited it to 1..255.
    point.presetNo = static_cast<uint8_t>(presetNo);
    const std::string guId = TextFromField(camera.szGuID, sizeof camera.szGuID);
    return Run(camera,
               [&](IPTZCfg& ptz) { return ptz.SetPresetPoint(guId.c_str(), m_domainId.c_str(), "", action, &point); });
}
