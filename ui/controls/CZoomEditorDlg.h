#pragma once
// The base of the digital-zoom windows: a skinned window named "Zoom" whose
// client area is an area editor (id 35522) showing a video's whole picture,
// where the operator draws the rectangle to zoom into. The editor's area
// frames show and hide with the window. What the
// rectangle does is the derived window's.
#include "common/WinTypes.h"
#include "controls/CZCustomDlg.h"

class CAlphaWndCluster;

class CZoomEditorDlg : public CZCustomDlg {
public:
    static constexpr int kEditorId = 35522;

    CZoomEditorDlg(int templateId, QWidget* parent);

    // The editor: the render window the decoder draws the whole picture into.
    HWND RenderWindow() const;
    CAlphaWndCluster* Editor() const { return m_editor; }

    bool OnInitDialog() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    CAlphaWndCluster* m_editor = nullptr;  // owned by the window
};
