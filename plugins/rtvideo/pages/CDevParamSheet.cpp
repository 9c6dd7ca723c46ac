/*
 * Assembles the parameter sheet of one device. The constructor creates all the pages, then asks
 * DevParamPages which of them suit the device and adds those in the order returned. PageOf maps an
 * entry of that list to its page object, and m_added records what was really added.
 */
#include "plugins/rtvideo/pages/CDevParamSheet.h"

#include "language/IZLanguage.h"
#include "plugins/rtvideo/pages/CDDNSParamPage.h"
#include "plugins/rtvideo/pages/CDevInfoPage.h"
#include "plugins/rtvideo/pages/CDevPlatformInfoPage.h"
#include "plugins/rtvideo/pages/CDiskManagePage.h"
#include "plugins/rtvideo/pages/CFTPParamPage.h"
#include "plugins/rtvideo/pages/CNetworkParamPage.h"
#include "plugins/rtvideo/pages/COtherParamPage.h"
#include "plugins/rtvideo/pages/CSMTPParamPage.h"
#include "plugins/rtvideo/pages/CSerialParamPage.h"
#include "plugins/rtvideo/pages/CSysTimeParam.h"
#include "plugins/rtvideo/pages/CUPNPParamPage.h"

// Each page receives the same device target, which is not moved because it is read again below. A
// page that is not added still exists, owned by its unique_ptr, until the sheet goes.
CDevParamSheet::CDevParamSheet(const std::wstring& title, const std::wstring& caption, PageTarget device,
                               IDevParamContext& context, QWidget* parent)
    : CParamSheet(title, caption, parent, PageListName(context)),
      m_info(std::make_unique<CDevInfoPage>(context, device)),
      m_platform(std::make_unique<CDevPlatformInfoPage>(context, device)),
      m_serial(std::make_unique<CSerialParamPage>(context, device)),
      m_time(std::make_unique<CSysTimeParam>(context, device)),
      m_ftp(std::make_unique<CFTPParamPage>(context, device)),
      m_smtp(std::make_unique<CSMTPParamPage>(context, device)),
      m_upnp(std::make_unique<CUPNPParamPage>(context, device)),
      m_disk(std::make_unique<CDiskManagePage>(context, device)),
      m_network(std::make_unique<CNetworkParamPage>(context, device)),
      m_control(std::make_unique<COtherParamPage>(context, device)),
      m_ddns(std::make_unique<CDDNSParamPage>(context, device)) {
    SetWideTabList(context.LoginLanguage() != 0);
    const bool decoder = IsDecoderPuId(device.puId);
    DeviceAbilityRecord ability{};
    // For a decoder the short circuit skips the ability query. A decoder and a device whose query
    // fails both give hasAbility false, so the page list gets a null pointer rather than the
    // zeroed record, which would look like a real answer.
    const bool hasAbility = !decoder && context.GetDeviceAbility(device, &ability);
    IZLanguage* language = context.Language();
    for (const DevParamPageEntry& entry : DevParamPages(decoder, hasAbility ? &ability : nullptr)) {
        CParamPage* page = PageOf(entry.page);
        if (!page) continue;  // not built yet
        // Without a language object the key itself serves as the title, so the page can still be
        // told apart in the list.
        page->SetTitle(language ? language->GetText(L"realtime", entry.titleKey) : std::wstring(entry.titleKey));
        AddPage(page);
        // Recorded after the skip above, so the entries match the added pages one for one and in
        // order.
        m_added.push_back(entry.page);
    }
}

// Defined here because destroying the unique_ptr members needs the complete page types, which the
// includes above supply.
CDevParamSheet::~CDevParamSheet() = default;

// The returned pointer is borrowed; the sheet keeps ownership. A value without a case gives null,
// which the constructor takes as a page to skip, so a new page needs a case here to appear.
CParamPage* CDevParamSheet::PageOf(DevParamPage page) const {
    switch (page) {
    case DevParamPage::Info:
        return m_info.get();
    case DevParamPage::Platform:
        return m_platform.get();
    case DevParamPage::Network:
        return m_network.get();
    case DevParamPage::Ddns:
        return m_ddns.get();
    case DevParamPage::Serial:
        return m_serial.get();
    case DevParamPage::Time:
        return m_time.get();
    case DevParamPage::Ftp:
        return m_ftp.get();
    case DevParamPage::Smtp:
        return m_smtp.get();
    case DevParamPage::Upnp:
        return m_upnp.get();
    case DevParamPage::Disk:
        return m_disk.get();
    case DevParamPage::Control:
        return m_control.get();
    default:
        return nullptr;
    }
}
