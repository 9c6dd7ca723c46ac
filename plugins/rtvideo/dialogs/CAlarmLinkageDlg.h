#pragma once
// What a channel's alarm of one kind makes the device do: switch alarm
// outputs, record and snapshot channels for a time, send an e-mail. Shows the
// device's linkage record in three lists of check boxes and four numbers and
// sends it back on OK when it changed; the opener reads nothing back.
#include <string>

#include "controls/CZPublicDlg.h"
#include "device/DeviceConfigPtr.h"
#include "device/config/ConfigRecords.h"
#include "device/config/IAlarmCfg.h"
#include "pages/ParamPageModel.h"
#include "playwnd/ZPlayChannelInfo.h"

class CZListCtrl;
class IParamPageContext;

// Alarm kinds of the linkage requests.
constexpr int kAlarmKindMotion = 0;
constexpr int kAlarmKindVideoLoss = 1;
constexpr int kAlarmKindMasking = 2;
constexpr int kAlarmKindInput = 3;

class CAlarmLinkageDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 2022;
    static constexpr int kOutputListId = 2117;
    static constexpr int kRecordListId = 2120;
    static constexpr int kSnapListId = 2116;

    CAlarmLinkageDlg(const ZPlayChannelInfo& channel, IParamPageContext& context, int alarmKind,
                     QWidget* parent = nullptr);

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // False after a failed read (with its message); the controls stay empty.
    bool LoadLinkage();
    void ReadLinkage(JointParameter& record);
    // TRUE when nothing is left to send; FALSE after a refused Set (with its
    // message), and when the record was never read: nothing the device did
    // not report is sent; the dialog asks the device again instead.
    BOOL ApplyLinkage();

    const JointParameter& Stored() const { return m_model.Stored(); }

private:
    void CreateControls();
    void FillList(int listId, int selectAllId, int count, const char* maskText, const wchar_t* itemKey);
    std::string ListMask(int listId, const char* storedText) const;
    void ShowFormatted(const wchar_t* key, int result);
    std::wstring Text(const wchar_t* section, const wchar_t* key);

    IParamPageContext& m_context;
    ZPlayChannelInfo m_channel;
    // A device object of its own for the channel's device: the sheet's object stays with the sheet's.
    DeviceConfigPtr m_config;
    // What the device last reported or accepted; never applied before it was read.
    ParamPageModel<IAlarmCfg, JointParameter> m_model;
};
