// The panel's parameter commands: the device parameter sheet of the chosen
// device, the screen parameter sheet of the chosen display channel and the
// I/O alarm sheet of the chosen alarm input, each run modally with the
// parameter right "3"; and the alarm output trigger, with the alarm right "7".
#include "common/StringUtil.h"
#include "device/IDeviceConfig.h"
#include "language/IZLanguage.h"
#include "platform/ui/WaitCursor.h"
#include "plugins/rtvideo/dialogs/CAlarmTriggerDlg.h"
#include "plugins/rtvideo/organ/COrganDevDlg.h"
#include "plugins/rtvideo/organ/OrganPageContext.h"
#include "plugins/rtvideo/organ/OrganVideoSheet.h"
#include "plugins/rtvideo/organ/PlayKey.h"
#include "plugins/rtvideo/pages/CAlarmIOParamSheet.h"
#include "plugins/rtvideo/pages/CDevParamSheet.h"
#include "plugins/rtvideo/pages/CScreenParamSheet.h"
#include "plugins/rtvideo/pages/ChannelTarget.h"

namespace {

std::string Field(const char* field, size_t size) { return TextFromField(field, size); }

}  // namespace

PageTarget COrganDevDlg::SelectedTarget() const {
    // The menu was opened either on a favourite (1) or on a tree node, and only that selection
    // counts. Both branches give id, domain and route as text; a favourite stores its route as
    // text already, while a node's is built from its route array.
    if (m_menuSource == 1) {
        const FavoriteItem& item = m_selectedFavorite;
        return {Field(item.typeID, sizeof item.typeID), Field(item.domainID, sizeof item.domainID),
                Field(item.domainPath, sizeof item.domainPath)};
    }
    const NodeInfo& node = m_selectedNode;
    return {Field(node.id, sizeof node.id), Field(node.domainId, sizeof node.domainId),
            BuildRouteText(node.routeCount, node.route)};
}

void COrganDevDlg::OpenDeviceParams() {
    // Without a language object there are no captions, so the sheet is not opened.
    if (!CheckRight(kRightParameters) || !m_language) return;
    const PageTarget device = SelectedTarget();
    OrganPageContext context(*this);
    // Declared outside the block so the sheet outlives the wait cursor, and after the context so
    // it is destroyed before it.
    std::unique_ptr<CDevParamSheet> sheet;
    {
        CWaitCursor wait;  // the capability query
        sheet = std::make_unique<CDevParamSheet>(m_language->GetText(L"realtime", L"pu_text") + AnsiToWide(device.puId),
                                                 m_language->GetText(L"realtime", L"dev_param"), device, context, this);
    }
    // Runs after the block has ended the wait cursor; otherwise the cursor object would last for
    // the whole modal run.
    sheet->DoModal();
}

void COrganDevDlg::OpenScreenParams() {
    if (!CheckRight(kRightParameters) || !m_language) return;
    // The target's puId holds the channel's own id here, since the selected item is a channel.
    const PageTarget channel = SelectedTarget();
    OrganPageContext context(*this);
    CScreenParamSheet sheet(m_language->GetText(L"realtime", L"gu_text") + AnsiToWide(channel.puId),
                            m_language->GetText(L"realtime", L"screen_param"), channel, context, this);
    sheet.DoModal();
}

void COrganDevDlg::OpenAlarmParams() {
    if (!CheckRight(kRightParameters) || !m_language) return;
    // Taken straight from the tree selection, because the favourites' menus offer no alarm
    // command.
    const ZPlayChannelInfo channel = ChannelRecordOf(m_selectedNode);
    OrganPageContext context(*this);
    CWaitCursor wait;
    CAlarmIOParamSheet sheet(
        m_language->GetText(L"realtime", L"gu_text") + AnsiToWide(Field(channel.channelId, sizeof channel.channelId)),
        m_language->GetText(L"realtime", L"alarm_param"), channel, context, this, context.LoginLanguage() != 0);
    // The wait cursor is still alive here and is handed to the modal run, unlike in
    // OpenDeviceParams, where a block ends it first.
    sheet.DoModal(wait);
}

void COrganDevDlg::OpenAlarmTrigger() {
    if (!CheckRight(kRightAlarmOutput)) return;
    // Only the tree's menu offers this command, so the tree selection is used whatever
    // m_menuSource says.
    const PageTarget output = ChannelTarget(ChannelRecordOf(m_selectedNode));
    if (m_devConfig) {
        // The panel's shared configuration object is attached to the output's domain before the
        // dialog opens, under its mutex as other threads may be using it. Without such an object
        // the dialog still opens.
        std::lock_guard<std::recursive_mutex> lock(m_devConfigMutex);
        m_devConfig->Attach(GetCommand(), "", output.domainId.c_str(), GetSessionId().c_str());
    }
    OrganPageContext context(*this);
    CAlarmTriggerDlg dialog(context, output.puId.c_str(), output.domainId.c_str(), output.route.c_str(), this);
    dialog.DoModal();
}
