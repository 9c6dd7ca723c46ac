#pragma once
// A page of the custom sheet: a child dialog in the window face colour that
// the sheet creates when it first shows it. Derived pages build their controls
// in OnInitDialog, apply their settings in ApplyPage and may handle
// WM_PAGE_LEAVE (and their other messages) in WindowProc.
#include "common/WinTypes.h"
#include "controls/SheetMessages.h"
#include "platform/ui/MessageHandler.h"

#include <QWidget>

class CZCustomPage : public QWidget, public IMessageHandler {
public:
    CZCustomPage(int templateId, QWidget* parent = nullptr);
    ~CZCustomPage() override;

    int GetTemplateId() const { return m_templateId; }
    bool IsCreated() const { return m_created; }
    // Makes the page's window inside the sheet (once) and runs OnInitDialog.
    void CreatePage(QWidget* sheet);

    // Applies the page's settings; TRUE on success.
    virtual BOOL ApplyPage();
    // Derived pages call the base first and build their controls.
    virtual BOOL OnInitDialog();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_templateId;
    bool m_created = false;
};
