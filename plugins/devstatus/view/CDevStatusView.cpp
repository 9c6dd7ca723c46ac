/*
 * Stacks the device-status window above a picture bar and writes a one-line summary over that bar.
 * The child window gets a callback when it is built and reports its counts through it to
 * ShowSummary, which composes the text, sets it on the label, places the label again and repaints
 * the bar strip. The wording comes from the language object; without one the texts are empty.
 */
#include "plugins/devstatus/view/CDevStatusView.h"

#include <QLabel>
#include <QPainter>

#include "common/StringUtil.h"
#include "controls/ControlPlacement.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "language/TextTemplate.h"
#include "palette/DevStatusPalette.h"
#include "platform/ui/UiLook.h"
#include "plugins/devstatus/view/CDevStatusWnd.h"

namespace {
constexpr int kSummaryLeftMin = 10;
}

CDevStatusView::CDevStatusView(QWidget* parent) : QWidget(parent), m_language(ZevoCreateLanguage()) {
    setObjectName(QStringLiteral("ZevoDevStatus"));
    LoadSkinImage("realtime\\cu_bottom_bar.jpg", m_bar);
    m_labels = {Text("cur_reg"), Text("dev_online"), Text("dev_offline"), Text("online_rate")};
    m_wnd = new CDevStatusWnd([this](const std::wstring& region, int total, int online, bool incomplete,
                                     long long announced) { ShowSummary(region, total, online, incomplete, announced); },
                              this);
    CreateControl(m_wnd, this, QRect(), kWndId);
    m_wnd->show();
    // The summary is text on the bar picture: a transparent label, so it is read out as it is shown.
    m_summaryLabel = new QLabel(this);
    m_summaryLabel->setAttribute(Qt::WA_TranslucentBackground);
    QPalette colours = m_summaryLabel->palette();
    colours.setColor(QPalette::WindowText, ToQColor(DevStatusPalette::kSummaryText));
    m_summaryLabel->setPalette(colours);
    QFont font = m_summaryLabel->font();
    font.setPixelSize(13);
    m_summaryLabel->setFont(font);
    m_summary = EmptySummary(m_labels);
    m_summaryLabel->setText(QString::fromStdWString(m_summary));
}

CDevStatusView::~CDevStatusView() = default;

std::wstring CDevStatusView::Text(const char* key) const {
    return m_language ? Utf8ToWide(m_language->GetTextA("DevStatus", key)) : std::wstring();
}

// The layout and the repaint both rely on this height, so 36 pixels are kept when the bar picture
// did not load.
int CDevStatusView::BarHeight() const { return m_bar.isNull() ? 36 : m_bar.height(); }

void CDevStatusView::ShowSummary(const std::wstring& region, int total, int online, bool incomplete,
                                 long long announced) {
    // Nothing read says so; a list cut short shows what it holds and how much is missing.
    if (incomplete && total == 0) {
        m_summary = m_labels.region + L" " + region + L"  " + Text("load_failed");
    } else {
        // An area that was read in full but holds no devices comes here too, with a total of 0.
        m_summary = SummaryText(m_labels, region, total, online);
        if (incomplete) {
            // With 500 held and 800 announced the text names both numbers; an announced count of
            // 500 or less says nothing about what is missing, so it names just the 500.
            m_summary += L"  " + (announced > total ? FillTemplate(Text("list_incomplete"), {}, {total, announced})
                                                    : FillTemplate(Text("list_incomplete_held"), {}, {total}));
        }
    }
    ++m_summaryUpdates;
    m_summaryLabel->setText(QString::fromStdWString(m_summary));
    // The label is as wide as its text, so a new text needs a new position. The event is not read
    // there, hence nullptr.
    resizeEvent(nullptr);
    update(0, height() - BarHeight(), width(), BarHeight());
}

void CDevStatusView::Shutdown() {}

void CDevStatusView::resizeEvent(QResizeEvent*) {
    const int cx = width();
    const int cy = height();
    m_wnd->setGeometry(0, kTopLine, cx, std::max(0, cy - BarHeight() - kTopLine));
    // The text ends in the middle of the device list, but never starts left of 10 pixels.
    const int textWidth = m_summaryLabel->sizeHint().width();
    // If 800 pixels remain beside the panel, this is 400: a text 150 wide starts at 250, while one
    // 395 wide would start at 5 and is moved to 10.
    const int right = (cx - CDevStatusWnd::kPanelWidth) / 2;
    const int left = std::max(kSummaryLeftMin, right - textWidth);
    const int textHeight = m_summaryLabel->sizeHint().height();
    m_summaryLabel->setGeometry(left, cy - BarHeight() / 2 - textHeight / 2, textWidth, textHeight);
}

void CDevStatusView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTabViewFrame(painter, size(), m_bar, ToQColor(DevStatusPalette::kEdgeLine), kTopLine, kTopLine);
}
