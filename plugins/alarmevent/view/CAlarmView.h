#pragma once
// The alarm tab's window: the alarm list on the left, the query form in a
// 250-pixel column on the right, the bottom bar picture under both. It owns
// the device-configuration object every alarm request goes through, takes
// the ticker's hand-over (clear, the records newest first, show) and tells
// the operator through the shared message box.
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "device/IDeviceConfig.h"
#include "device/config/AlarmRecord.h"
#include "language/IZLanguage.h"
#include "xml/ZXmlPtr.h"

class CAlarmInfoDlg;
class CQueAlarmDlg;
class IZevoCommand;

class CAlarmView : public QWidget {
public:
    static constexpr int kQueryWidth = 250;
    static constexpr int kTopBand = 3;

    explicit CAlarmView(QWidget* parent = nullptr);
    ~CAlarmView() override;

    // The login data: requests carry the session id, the list checks the
    // rights, the handling dialog names the session's user.
    void SetSession(IZevoCommand* command, const std::string& sessionId, const std::string& rights,
                    const std::string& user);
    // The ticker's hand-over, one Notify at a time: (null, flag 0) starts it,
    // each record is kept as it came, (null, flag -1) shows them as one page.
    // 0 for another type or a record too short, else 1.
    int ReceiveAlarm(int type, const void* data, int length, int flag);
    void Shutdown();

    // The shared message box with the caption "public"/"p_prompt"; its answer.
    int ShowMessageBox(QWidget* parent, const std::wstring& text, UINT flags);
    // Tests see the messages here instead of a modal box.
    void SetMessageBoxHook(std::function<int(const std::wstring&, UINT)> hook) { m_messageHook = std::move(hook); }

    CAlarmInfoDlg* List() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::wstring Text(const char* section, const char* key) const;

    ZXmlPtr<IZLanguage> m_language;
    ZXmlPtr<IDeviceConfig> m_config;
    QImage m_bottomBar;
    CAlarmInfoDlg* m_list;
    CQueAlarmDlg* m_queryForm;
    std::vector<AlarmRecord> m_handedOver;
    bool m_inHandOver = false;
    std::function<int(const std::wstring&, UINT)> m_messageHook;
};
