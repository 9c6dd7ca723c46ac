#pragma once
// The device parameter sheet: every parameter page of one device, the set
// chosen by the device's kind and capability record (a decoder gets the
// information, platform and network pages; FTP and UPnP only when the
// capability record allows them). OK and Apply act on the page shown; a page
// loads from the device when it is first shown.
#include <memory>
#include <string>
#include <vector>

#include "pages/CParamSheet.h"
#include "pages/IDevParamContext.h"
#include "plugins/rtvideo/pages/DevParamPageSet.h"

class CDevInfoPage;
class CDevPlatformInfoPage;
class CNetworkParamPage;
class CDDNSParamPage;
class CFTPParamPage;
class CSerialParamPage;
class CSysTimeParam;
class CDiskManagePage;
class CSMTPParamPage;
class CUPNPParamPage;
class COtherParamPage;
class CParamPage;

class CDevParamSheet : public CParamSheet {
public:
    // `parent`: the panel's window. The sheet is shown with DoModal.
    CDevParamSheet(const std::wstring& title, const std::wstring& caption, PageTarget device, IDevParamContext& context,
                   QWidget* parent);
    ~CDevParamSheet() override;

    // The pages added, in order.
    const std::vector<DevParamPage>& AddedPages() const { return m_added; }
    CParamPage* PageOf(DevParamPage page) const;

private:
    std::unique_ptr<CDevInfoPage> m_info;
    std::unique_ptr<CDevPlatformInfoPage> m_platform;
    std::unique_ptr<CSerialParamPage> m_serial;
    std::unique_ptr<CSysTimeParam> m_time;
    std::unique_ptr<CFTPParamPage> m_ftp;
    std::unique_ptr<CSMTPParamPage> m_smtp;
    std::unique_ptr<CUPNPParamPage> m_upnp;
    std::unique_ptr<CDiskManagePage> m_disk;
    std::unique_ptr<CNetworkParamPage> m_network;
    std::unique_ptr<COtherParamPage> m_control;
    std::unique_ptr<CDDNSParamPage> m_ddns;
    std::vector<DevParamPage> m_added;
};
