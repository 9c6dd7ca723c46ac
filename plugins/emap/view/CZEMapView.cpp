/*
 * Lays out the e-map tab: the map manager fills the space above the bottom bar, the linkage list
 * slides over it, and the bar holds the buttons. Two flags decide the list's place. Out of overlay
 * mode it covers the map's full height; in overlay mode it is either a strip of fixed height above
 * the bar or, when collapsed, hidden. Each toggle changes the flags first, then refreshes the
 * buttons and places the list again. Settings and shutdown are passed on to the manager.
 */
#include "plugins/emap/view/CZEMapView.h"

#include <QPainter>

#include "common/StringUtil.h"
#include "controls/CImgButton.h"
#include "controls/CMessageBoxDlg.h"
#include "controls/CWatchedWindow.h"
#include "controls/ControlPlacement.h"
#include "controls/SkinImage.h"
#include "controls/SkinLook.h"
#include "palette/EMapTabPalette.h"
#include "platform/ui/UiLook.h"
#include "platform/ui/WindowConstants.h"
#include "plugins/emap/pages/CMapConfigSheet.h"
#include "plugins/emap/view/CEMapManager.h"
#include "plugins/emap/view/CMapLinkageDlg.h"
#include "plugins/emap/view/WideText.h"

namespace {}  // namespace

CZEMapView::CZEMapView(CToolTipCtrl* tooltips, QWidget* parent) : QWidget(parent), m_language(ZevoCreateLanguage()) {
    setObjectName(QStringLiteral("ZevoEMap"));
    LoadSkinImage("realtime\\cu_bottom_bar.jpg", m_bar);
    // The manager comes first because the list is built with a reference to it; SetLinkageList
    // then gives the manager the way back. Its callback lets it fold the list away from the map.
    m_manager = new CEMapManager(
        tooltips, [this] { CollapseLinkagePanel(); }, this);
    CreateControl(m_manager, this, QRect(), kManagerId);
    m_manager->show();
    m_linkage = new CMapLinkageDlg(*m_manager, tooltips, this);
    CreateControl(m_linkage, this, QRect(), kLinkageId);
    m_manager->SetLinkageList(m_linkage);

    auto button = [this](int id, const char* normal, const char* hover, const std::wstring& name) {
        auto* control = new CImgButton(12, this);
        CreateControl(control, this, QRect(), id);
        control->SetImages(normal, hover);
        control->setAccessibleName(WideText(name));
        control->setToolTip(WideText(name));
        return control;
    };
    m_config =
        button(kConfigId, "realtime\\cu_local_cfg.jpg", "realtime\\cu_sel_local_cfg.jpg", Text("EMap", "map_cfg"));
    m_extend = button(kExtendId, "history\\cu_wnd_extend.png", "history\\cu_wnd_sel_extend.png",
                      Text("EMap", "linkage_extend"));
    m_shrink = button(kShrinkId, "history\\cu_wnd_shrink.png", "history\\cu_wnd_sel_shrink.png",
                      Text("EMap", "linkage_shrink"));
    m_change = button(kChangeId, "history\\cu_wnd_change.png", "history\\cu_wnd_sel_change.png",
                      Text("EMap", "linkage_whole"));
    m_linkage->hide();  // the list starts hidden below the map
    connect(m_config, &QAbstractButton::clicked, this, [this] { OpenConfigSheet(); });
    connect(m_extend, &QAbstractButton::clicked, this, [this] { ToggleExtend(); });
    connect(m_shrink, &QAbstractButton::clicked, this, [this] { ToggleExtend(); });
    connect(m_change, &QAbstractButton::clicked, this, [this] { ToggleChange(); });
    ShowPanelButtons();
}

CZEMapView::~CZEMapView() = default;

void CZEMapView::Shutdown() { m_manager->Shutdown(); }

std::wstring CZEMapView::Text(const char* section, const char* key) const {
    // Without a language object the text is empty, and the buttons are still made.
    return m_language ? Utf8ToWide(m_language->GetTextA(section, key)) : std::wstring();
}

// The fixed height keeps the layout usable when the bar picture did not load.
int CZEMapView::BarHeight() const { return m_bar.isNull() ? 36 : m_bar.height(); }

void CZEMapView::ShowPanelButtons() {
    // Extend and shrink share a place: the one that changes the present state shows.
    m_extend->setVisible(m_overlayMode && m_collapsed);
    m_shrink->setVisible(m_overlayMode && !m_collapsed);
    m_change->setVisible(true);
}

void CZEMapView::ToggleExtend() {
    // The full-height list has no strip to open or close.
    if (!m_overlayMode) return;
    m_collapsed = !m_collapsed;
    ShowPanelButtons();
    PlaceLinkage();
}

void CZEMapView::ToggleChange() {
    // Set in both directions, so leaving the full-height list always ends with it hidden, even if
    // the strip was open before. The flag has no effect on the placing while the list is at full
    // height.
    m_collapsed = true;
    m_overlayMode = !m_overlayMode;
    ShowPanelButtons();
    PlaceLinkage();
}

void CZEMapView::CollapseLinkagePanel() {
    // Only the full-height list is folded; an open strip stays as it is.
    if (m_overlayMode) return;
    m_collapsed = true;
    m_overlayMode = true;
    ShowPanelButtons();
    PlaceLinkage();
}

void CZEMapView::PlaceLinkage() {
    const int cx = width();
    const int area = height() - BarHeight();
    // With a height of 800 and a bar of 36, the top is 764 and the list's height 0, which hides it
    // below.
    int top = area;  // hidden
    if (!m_overlayMode) {
        top = kTopLine;
    } else if (!m_collapsed) {
        top = area - kPartHeight;
    }
    // The width stops short of the manager's panel and strip, so they stay uncovered; the clamps
    // keep a very small window from giving negative sizes.
    m_linkage->setGeometry(0, top, std::max(0, cx - CEMapManager::kPanelWidth - CEMapManager::kStripWidth),
                           std::max(0, area - top));
    m_linkage->setVisible(area - top > 0);
    // The list and the manager are overlapping siblings, so the list has to be brought to the
    // front.
    m_linkage->raise();
    m_linkage->update();
}

void CZEMapView::resizeEvent(QResizeEvent*) {
    const int cx = width();
    const int cy = height();
    const int bar = BarHeight();
    m_manager->setGeometry(0, kTopLine, cx, std::max(0, cy - bar - kTopLine));
    // The list's top and width depend on the window size, so it is placed again on each resize.
    PlaceLinkage();
    const int w = m_extend->GetImageWidth();
    const int h = m_extend->GetImageHeight();
    // The buttons are placed from right to left. In a window 1000 wide, with 20-wide images and a
    // 30-wide config image, extend and shrink stand at 766, change at 741 and config at 701.
    const int x = cx - w - 214;
    const int y = (bar - h) / 2 + cy - bar + kTopLine / 2;
    m_extend->setGeometry(x, y, w, h);
    m_shrink->setGeometry(x, y, w, h);
    m_change->setGeometry(x - w - 5, y, w, h);
    const int bw = m_config->GetImageWidth();
    const int bh = m_config->GetImageHeight();
    m_config->setGeometry(x - w - 5 - bw - 10, (bar - bh) / 2 + cy - bar + kTopLine / 2, bw, bh);
}

void CZEMapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintTabViewFrame(painter, size(), m_bar, ToQColor(EMapTabPalette::kStrip), kTopLine, kTopLine);
}

void CZEMapView::OpenConfigSheet() {
    const std::wstring title = Text("EMap", "map_cfg");
    CWatchedWindow<CMapConfigSheet> sheet(title, *this, m_manager->LoginLanguage() != 0, this);
    sheet->DoModal();
}

EMapSettings CZEMapView::LinkageSettings() const { return m_manager->Settings(); }

void CZEMapView::WriteLinkageSettings(const EMapSettings& settings) { m_manager->WriteSettings(settings); }

int CZEMapView::ShowErrorBox(QWidget* owner, const std::wstring& text, const std::wstring& caption) {
    // A hook that is set replaces the box, and its return value stands for the box's result.
    if (m_messageHook) return m_messageHook(text);
    CWatchedWindow<CMessageBoxDlg> box(owner ? owner : this);
    box->SetButtonTexts(WideText(Text("public", "p_OK")), WideText(Text("public", "p_cancel")));
    box->SetMessage(WideText(text), WideText(caption), MB_ICONHAND);
    return box->DoModal();
}
