#pragma once
// The disk page: the device's storage disks, formatting one of them and the
// progress the CMS pushes ("SubmitFormatProgress") while it runs. The push
// arrives on the command channel's worker; the page hands it to the
// user-interface thread, where every change of the list happens, so the list
// needs no lock. A push changes a row only while this page formats that
// disk of this device; the format and refresh buttons stay off meanwhile.
#include <string>

#include "device/config/ConfigRecords.h"
#include "pages/CParamPage.h"
#include "platform/ui/UiWorker.h"

class CZListCtrl;
class IZXmlDocument;
class IZevoCommand;

class CDiskManagePage : public CParamPage {
public:
    static constexpr int kTemplateId = 2011;
    static constexpr int kListId = 2116;
    static constexpr int kFormatButtonId = 2117;
    static constexpr int kRefreshButtonId = 2143;
    static constexpr UINT kConfirmFlags = MB_OKCANCEL | MB_ICONASTERISK;

    CDiskManagePage(IParamPageContext& context, PageTarget target, QWidget* parent = nullptr);
    ~CDiskManagePage() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Reads the disks into the list; true when read (or when there is nothing
    // to read with). The first success subscribes to the progress push.
    bool LoadDisks();
    // Asks, then formats the selected disk.
    void FormatSelected();
    // The disk this page formats now, -1 when none.
    int FormattingDisk() const { return m_formattingDisk; }
    bool IsSubscribed() const { return m_subscription != -1; }

private:
    static int OnFormatProgress(IZevoCommand* channel, int sequence, IZXmlDocument* message, void* user);
    // User-interface thread. `puId` is empty when the push names no device.
    void ApplyProgress(const std::string& puId, int diskNo, long long progress);
    void CreateControls();
    void EnableButtons(bool enabled);
    int RowOfDisk(int diskNo) const;
    CZListCtrl* List() const;

    DiskInfo m_disks{};
    IZevoCommand* m_channel = nullptr;  // the channel subscribed on
    int m_subscription = -1;
    int m_formattingDisk = -1;
    CUiWorker m_worker;  // last member: it goes first
};
