#pragma once
// The recorded-video tab's local settings sheet: one page, the download
// settings, with the OK and Apply of every parameter sheet.
#include <memory>
#include <string>

#include "pages/CParamSheet.h"

class CDownloadCfgPage;
class IHisView;

class CHisConfigSheet : public CParamSheet {
public:
    CHisConfigSheet(const std::wstring& title, const std::wstring& caption, IHisView& view,
                    const std::string& moduleFolder, QWidget* parent);
    ~CHisConfigSheet() override;

    CDownloadCfgPage* DownloadPage() const { return m_download.get(); }

private:
    std::unique_ptr<CDownloadCfgPage> m_download;
};
