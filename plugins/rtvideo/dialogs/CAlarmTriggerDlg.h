#pragma once
// Switches a device's alarm output on by hand for a number of seconds, with
// a remark that goes to the device with the command. OK sends the command
// and closes only when the device took it; a refusal is told and the dialog
// stays open for another try.
#include <string>

#include "controls/CZPublicDlg.h"
#include "device/config/ConfigRecords.h"

class IParamPageContext;

// The command record from the dialog's texts: false (record untouched) when
// the time is not above 0; the remark without backslashes, cut to 255 bytes.
bool BuildTriggerRecord(const std::wstring& timeText, const std::wstring& remark, AlarmLinkIOParam& record);

class CAlarmTriggerDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 2045;
    static constexpr int kTimeEditId = 2080;
    static constexpr int kRemarkEditId = 2084;

    CAlarmTriggerDlg(IParamPageContext& context, const char* guId, const char* domainId, const char* route,
                     QWidget* parent = nullptr);

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // OK: TRUE when the command went out and the dialog closed.
    BOOL SendTrigger();

private:
    std::wstring Text(const wchar_t* section, const wchar_t* key);
    void Message(const std::wstring& text, UINT flags);

    IParamPageContext& m_context;
    std::string m_guId;
    std::string m_domainId;
    std::string m_route;
};
