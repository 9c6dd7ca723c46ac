#pragma once
// The video parameter sheet of a channel, as the live view's play-window
// command opens it through the organisation panel (with right "3", under the
// wait cursor). User-interface thread.
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/OrganSheets.h"

inline void OpenVideoParamSheet(COrganDevDlg& panel, const ZPlayChannelInfo& channel) {
    panel.Sheets().OpenVideoParams(channel);
}
