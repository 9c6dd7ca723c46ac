#pragma once
// The keyboard's PTZ commands for one camera, each through a
// device-configuration object of its own for the camera's domain on the
// wall's command channel.
#include <functional>
#include <mutex>
#include <string>

#include "plugins/tvwall/models/WallRecords.h"

class IPTZCfg;
class IZevoCommand;

class CKeyPtz {
public:
    CKeyPtz() = default;
    CKeyPtz(const CKeyPtz&) = delete;
    CKeyPtz& operator=(const CKeyPtz&) = delete;

    // The channel and session the commands go out on; the domain is the operator's.
    void Attach(IZevoCommand* command, const std::string& sessionId, const std::string& domainId);
    // ControlPTZCmd for the camera: 0, or the failure (-1 without an object or channel).
    int Control(const ST_GUID_KEY_INFO& camera, int direction, int speed);
    // SetPresetPoint with `action` (10 set, 11 call, 12 delete) and the preset number.
    int Preset(const ST_GUID_KEY_INFO& camera, int action, int presetNo);

private:
    // The request on a device object made for the camera's domain; -1 without a channel or object.
    int Run(const ST_GUID_KEY_INFO& camera, const std::function<int(IPTZCfg& ptz)>& request);

    std::mutex m_lock;  // the attachment, set on the user-interface thread, used by the executor
    IZevoCommand* m_command = nullptr;
    std::string m_sessionId, m_domainId;
};
