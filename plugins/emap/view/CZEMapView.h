#pragma once
// The e-map tab's window: the map manager (map and tree) above a bottom bar
// with the local-settings button and the two buttons of the alarm linkage
// list, which slides over the map area: hidden (at first), 250 pixels high
// at the bottom, or over the whole map area. Opening a map while the list
// covers it hides the list.
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

#include "language/IZLanguage.h"
#include "plugins/emap/pages/ILinkageSettingsOwner.h"
#include "xml/ZXmlPtr.h"

class CEMapManager;
class CImgButton;
class CMapLinkageDlg;
class CToolTipCtrl;

class CZEMapView : public QWidget, public ILinkageSettingsOwner {
public:
    static constexpr int kManagerId = 6200;
    static constexpr int kConfigId = 6201;
    static constexpr int kLinkageId = 6202;
    static constexpr int kExtendId = 6203;
    static constexpr int kShrinkId = 6204;
    static constexpr int kChangeId = 6205;
    static constexpr int kTopLine = 3;
    static constexpr int kPartHeight = 250;

    CZEMapView(CToolTipCtrl* tooltips, QWidget* parent);
    ~CZEMapView() override;

    CEMapManager* Manager() const { return m_manager; }
    CMapLinkageDlg* LinkageList() const { return m_linkage; }
    CImgButton* ExtendButton() const { return m_extend; }
    CImgButton* ShrinkButton() const { return m_shrink; }

    // The list panel: (overlay, collapsed) = (1, 1) hidden, (1, 0) at the bottom, (0, 1) whole area.
    bool Collapsed() const { return m_collapsed; }
    bool OverlayMode() const { return m_overlayMode; }
    void ToggleExtend();
    void ToggleChange();
    void CollapseLinkagePanel();
    void OpenConfigSheet();
    void Shutdown();

    // For tests: the error box answers through this instead of showing itself.
    void SetMessageHook(std::function<int(const std::wstring&)> hook) { m_messageHook = std::move(hook); }

    // ILinkageSettingsOwner.
    EMapSettings LinkageSettings() const override;
    void WriteLinkageSettings(const EMapSettings& settings) override;
    std::wstring Text(const char* section, const char* key) const override;
    int ShowErrorBox(QWidget* owner, const std::wstring& text, const std::wstring& caption) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int BarHeight() const;
    void PlaceLinkage();
    void ShowPanelButtons();

    ZXmlPtr<IZLanguage> m_language;
    QImage m_bar;
    CEMapManager* m_manager = nullptr;
    CMapLinkageDlg* m_linkage = nullptr;
    CImgButton* m_config = nullptr;
    CImgButton* m_extend = nullptr;
    CImgButton* m_shrink = nullptr;
    CImgButton* m_change = nullptr;
    bool m_collapsed = true;
    bool m_overlayMode = true;
    std::function<int(const std::wstring&)> m_messageHook;
};
