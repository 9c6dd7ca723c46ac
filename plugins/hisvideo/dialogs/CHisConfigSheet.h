#pragma once
// The recorded-video tab's local settings sheet: one page, the download
// settings. OK applies the page and closes when it agrees; Apply applies the
// page and stays; Cancel closes without applying.
#include <memory>
#include <string>

#include "controls/CZPropertySheet.h"

class CDownloadCfgPage;
class IHisView;

class CHisConfigSheet : public CZPropertySheet {
public:
    CHisConfigSheet(const std::wstring& title, const std::wstring& caption, IHisView& view,
                    const std::string& moduleFolder, QWidget* parent);
    ~CHisConfigSheet() override;

    CDownloadCfgPage* DownloadPage() const { return m_download.get(); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<CDownloadCfgPage> m_download;
};
