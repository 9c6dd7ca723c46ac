#pragma once
// The playback zoom window: the whole picture of a playing cell in its area
// editor, where the operator draws a rectangle; the cell then shows only that
// rectangle, enlarged. It drives the cell's record session only through the
// session's control codes. It lets go of the session when closed, when the
// decoder drops its render window, when attached to another cell, or when the
// view is about to end the session (which the decoder may never report).
// User-interface thread only.
#include "common/WinTypes.h"
#include "plugins/kit/CCellZoomDlg.h"

class IFileCodec;

class CVideoZoomDlg : public CCellZoomDlg {
public:
    static constexpr int kTemplateId = 26006;

    explicit CVideoZoomDlg(QWidget* parent);
    ~CVideoZoomDlg() override;

    // Shown by the view's zoom command; open until the operator or the decoder closes it.
    void Open();
    bool IsOpen() const { return m_open; }
    // Zooms the cell whose session and video window are given (letting go of any other first).
    void AttachSession(IFileCodec* session, HWND source);
    void Detach();
    // The view is about to end `session`: when it is the attached one, the
    // window lets go of it (while it still exists) and closes.
    void OnSessionEnding(IFileCodec* session);
    bool IsAttached() const { return m_session != nullptr; }
    void OnCancel() override;

protected:
    void ZoomTo(RECT* area) override;
    bool HasCell() const override { return m_session && m_source; }
    void DropCell() override;

private:
    bool Decoding() const;
    void Close();

    IFileCodec* m_session = nullptr;  // not owned
    bool m_open = false;
};
