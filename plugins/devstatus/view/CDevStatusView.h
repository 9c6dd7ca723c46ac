#pragma once
// The device-status tab's window: the device-status window above a bar that
// shows the summary line of the chosen region (its name, devices on line and
// off line, the online rate, "list incomplete" with the count when the list
// was cut short), or says that its devices could not be read.
#include <QImage>
#include <QWidget>
#include <string>

#include "language/IZLanguage.h"
#include "plugins/devstatus/models/DevSummary.h"
#include "xml/ZXmlPtr.h"

class CDevStatusWnd;
class QLabel;

class CDevStatusView : public QWidget {
public:
    static constexpr int kWndId = 6016;
    static constexpr int kTopLine = 3;

    explicit CDevStatusView(QWidget* parent);
    ~CDevStatusView() override;

    void ShowSummary(const std::wstring& region, int total, int online, bool incomplete, long long announced);
    std::wstring SummaryTextShown() const { return m_summary; }
    // How often the summary was set (a notice storm is coalesced into few).
    int SummaryUpdates() const { return m_summaryUpdates; }
    CDevStatusWnd* Wnd() const { return m_wnd; }
    void Shutdown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::wstring Text(const char* key) const;
    int BarHeight() const;

    ZXmlPtr<IZLanguage> m_language;
    SummaryLabels m_labels;
    QImage m_bar;
    std::wstring m_summary;
    int m_summaryUpdates = 0;
    CDevStatusWnd* m_wnd = nullptr;
    QLabel* m_summaryLabel = nullptr;
};
