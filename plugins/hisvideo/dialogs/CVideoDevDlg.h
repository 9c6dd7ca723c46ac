#pragma once
// The search panel of the recorded-video tab: the operator picks a channel (in
// the device tree window), where its recordings are kept (the device, or a
// storage server and one of its hard-disk groups), a record type and a time
// range; the query button checks the choices and hands the search to the
// record list.
#include <memory>
#include <string>

#include <QImage>
#include <QWidget>

#include "common/WinTypes.h"
#include "device/DeviceRecords.h"
#include "nodetree/NodeInfo.h"
#include "platform/ui/MessageHandler.h"
#include "playwnd/ZPlayChannelInfo.h"

class IHisView;
class IRecordSearchTarget;
class IZevoCommand;

// Controls of the panel.
enum : int {
    IDC_SEARCH_BEGIN_DATE = 26005,
    IDC_SEARCH_BEGIN_TIME = 26006,
    IDC_SEARCH_BEGIN_LABEL = 26007,
    IDC_SEARCH_END_LABEL = 26008,
    IDC_SEARCH_END_DATE = 26009,
    IDC_SEARCH_END_TIME = 26010,
    IDC_SEARCH_SELECT = 26019,
    IDC_SEARCH_CHANNEL_NAME = 26021,
    IDC_SEARCH_QUERY = 26022,
    IDC_SEARCH_CHANNEL_LABEL = 26023,
    IDC_SEARCH_DEVICE_NAME = 26024,
    IDC_SEARCH_DEVICE_LABEL = 26025,
    IDC_SEARCH_SERVER = 26026,
    IDC_SEARCH_GROUP = 26027,
    IDC_SEARCH_SERVER_LABEL = 26028,
    IDC_SEARCH_GROUP_LABEL = 26029,
    IDC_SEARCH_DEVICE_TYPES = 26030,
    IDC_SEARCH_PLACE_LABEL = 26031,
    IDC_SEARCH_PLACE = 26032,
    IDC_SEARCH_TYPE_LABEL = 26033,
    IDC_SEARCH_DEVICE_ID = 26038,
    IDC_SEARCH_DEVICE_ID_LABEL = 26039,
    IDC_SEARCH_SERVER_TYPES = 26040,
};

class CVideoDevDlg : public QWidget, public IMessageHandler {
public:
    static constexpr int kTemplateId = 2000;
    static constexpr int kWidth = 250;

    // Builds the panel as a child of `parent`; searches go to `target` (may be
    // set later).
    CVideoDevDlg(IHisView& view, QWidget* parent, IRecordSearchTarget* target = nullptr);
    ~CVideoDevDlg() override;
    CVideoDevDlg(const CVideoDevDlg&) = delete;
    CVideoDevDlg& operator=(const CVideoDevDlg&) = delete;

    // The CMS channel and session the storage-server requests use.
    void SetSession(IZevoCommand* command, const char* sessionId);
    void SetSearchTarget(IRecordSearchTarget* target) { m_target = target; }

    // A channel picked in the device tree, with its device.
    void SetChannel(NodeInfo device, NodeInfo channel);

    // The query button: checks the choices and hands the search over.
    void OnQuery();

    const ZPlayChannelInfo& PlayRequest() const { return m_play; }
    bool IsDeviceOnline() const { return m_deviceOnline != 0; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::wstring Text(const char* key) const;
    void BuildControls();
    void OnPlaceChanged();
    void OnServerChanged();
    void FillGroups(int serverIndex);
    void ShowMessage(const std::wstring& text, UINT type);

    IHisView& m_view;
    IRecordSearchTarget* m_target;
    IZevoCommand* m_command = nullptr;
    std::string m_sessionId;
    ZPlayChannelInfo m_play{};
    ZGuMssList m_servers{};
    int m_deviceOnline = 1;
    QImage m_leftBorder;
    QImage m_rightBorder;
};
