#pragma once
// Handling one alarm: for an untreated alarm the operator writes a note and
// sends it to the CMS; a treated alarm shows who handled it, when, and the
// note, read-only (also when its handling record could not be read, with the
// code told).
#include <string>

#include "controls/CZPublicDlg.h"
#include "device/config/AlarmRecord.h"
#include "language/IZLanguage.h"
#include "plugins/alarmevent/dialogs/AlarmMessage.h"
#include "plugins/alarmevent/models/AlarmHandling.h"
#include "xml/ZXmlPtr.h"

class IDeviceConfig;

class CDealAlarmDlg : public CZPublicDlg {
public:
    static constexpr int kTemplateId = 2002;
    static constexpr int kChannelEditId = 2015;
    static constexpr int kTypeListId = 2020;
    static constexpr int kUserEditId = 2016;
    static constexpr int kTimeEditId = 2017;
    static constexpr int kNoteEditId = 2018;

    // `opened` is OpenHandling's answer for the alarm; `user` the session's user.
    CDealAlarmDlg(IDeviceConfig* config, const AlarmRecord& alarm, const HandlingView& opened, const std::string& user,
                  AlarmMessageSink message, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // OK: true when the CMS took the handling and the dialog closed.
    bool OnDeal();
    bool Handled() const { return m_handled; }

private:
    std::wstring Text(const char* section, const char* key) const;

    IDeviceConfig* m_config;
    AlarmRecord m_alarm;
    HandlingView m_opened;
    std::string m_user;
    AlarmMessageSink m_message;
    ZXmlPtr<IZLanguage> m_language;
    bool m_handled = false;
};
