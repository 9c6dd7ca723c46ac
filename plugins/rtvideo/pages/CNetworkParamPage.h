#pragma once
// The network and PPPoE page: the address settings of one network type at a
// time (chosen in a list: wired, and by capability wireless and mobile), the
// DNS servers and ports all types share, and the PPPoE dial-up. It sends the
// network record and the PPPoE record, each only when it changed. The PPPoE
// password is shown masked.
#include "device/config/IZDevCfg.h"
#include "pages/CParamPage.h"
#include "pages/IDevParamContext.h"

class CNetworkParamPage : public CParamPage {
public:
    static constexpr int kTemplateId = 2020;
    static constexpr int kTypeListId = 2135;
    static constexpr int kAutoAddressId = 2119, kManualAddressId = 2118;
    static constexpr int kAutoDnsId = 2121, kManualDnsId = 2120;

    CNetworkParamPage(IDevParamContext& context, PageTarget target, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL ApplyPage() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void LoadParams();
    int ShownType() const { return m_shownType; }

private:
    void CreateControls();
    // Once the two radios of a row have their texts: both wide enough for them.
    void SizeRadioRow(int first, int second);
    void FillTypeList();
    void OnTypeSelected();
    void ShowNetworkEntry(int type);
    void OnAutoAddress();
    // The operator's choice of a manual address forces manual DNS; showing
    // the device's own manual address keeps the DNS mode it reported.
    void OnManualAddress(bool forceManualDns = true);
    void OnAutoDns();
    void OnManualDns();
    bool IsChecked(int id);
    void SetChecked(int id, bool checked);
    // The controls into the two records (copies of the stored ones); false
    // after a check's message.
    bool ReadParams(NetworkInfo& network, PPPOEInfo& pppoe);

    IDevParamContext& m_devContext;
    ParamPageModel<IZDevCfg, NetworkInfo> m_network;
    ParamPageModel<IZDevCfg, PPPOEInfo> m_pppoe;
    int m_shownType = -1;
    // The operator chose a type in the list: only then does the dial-up's
    // interface follow the list (an untouched OK keeps what the device reported).
    bool m_typeChosen = false;
};
