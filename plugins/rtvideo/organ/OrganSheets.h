#pragma once
// Which parameter sheet or dialog the organisation panel opens, each run
// modally over the panel with a context (and so a device-configuration
// object) of its own: the video sheet of a channel and the device, screen
// and I/O alarm sheets, with the parameter right "3"; the alarm output
// trigger, with the alarm right "7". User-interface thread.
#include "pages/PageTarget.h"
#include "playwnd/ZPlayChannelInfo.h"

class COrganDevDlg;

class OrganSheets {
public:
    explicit OrganSheets(COrganDevDlg& panel) : m_panel(panel) {}

    // Titled "realtime" / "gu_text" and the GU id, under the wait cursor.
    void OpenVideoParams(const ZPlayChannelInfo& channel);
    void OpenDeviceParams(const PageTarget& device);
    // `channel.puId` holds the display channel's GU id.
    void OpenScreenParams(const PageTarget& channel);
    void OpenAlarmParams(const ZPlayChannelInfo& channel);
    void OpenAlarmTrigger(const PageTarget& output);

private:
    COrganDevDlg& m_panel;
};
