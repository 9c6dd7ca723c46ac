/*
 * Watches its tools through an event filter. On a ToolTip event it looks for the entry that
 * matches the widget and the point, takes the fixed text or asks the widget for one, and shows or
 * hides the tip. While inactive, or when no entry matches, the event goes on to the widget
 * untouched.
 */
#include "controls/CToolTipCtrl.h"

#include "platform/ui/DialogItems.h"
#include "platform/ui/WindowHandle.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/WindowMessages.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

CToolTipCtrl::CToolTipCtrl(QObject* parent) : QObject(parent) {}

void CToolTipCtrl::AddTool(QWidget* tool, const std::wstring& text, const QRect& rect) {
    if (!tool) {
        return;
    }
    // Drops the widget's earlier entry first, so a widget has one entry at most: adding a second
    // rectangle of it replaces the first.
    DelTool(tool);
    m_tools.push_back(Tool{QPointer<QWidget>(tool), text, rect});
    tool->installEventFilter(this);
}

void CToolTipCtrl::DelTool(QWidget* tool) {
    // Entries whose widget was destroyed hold a null QPointer and are swept out on the same pass.
    m_tools.erase(std::remove_if(m_tools.begin(), m_tools.end(),
                                 [tool](const Tool& t) { return t.widget.isNull() || t.widget == tool; }),
                  m_tools.end());
}

const CToolTipCtrl::Tool* CToolTipCtrl::FindTool(QWidget* widget, const QPoint& point) const {
    for (const Tool& tool : m_tools) {
        if (tool.widget == widget && (tool.rect.isEmpty() || tool.rect.contains(point))) {
            return &tool;
        }
    }
    return nullptr;
}

std::wstring CToolTipCtrl::TextFor(QWidget* widget, const QPoint& point) {
    const Tool* tool = FindTool(widget, point);
    if (!tool) {
        return std::wstring();
    }
    if (!tool->text.empty()) {
        return tool->text;
    }
    NMTTDISPINFOW info{};
    info.hdr = NMHDR{WindowHandle(widget), static_cast<uintptr_t>(GetDlgCtrlID(widget)), TTN_NEEDTEXTW};
    // Starts at the record's own buffer, so the receiver may either fill szText or point lpszText
    // at a string of its own.
    info.lpszText = info.szText;
    if (!SendMessage(WindowHandle(widget), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info))) {
        return std::wstring();
    }
    const wchar_t* text = info.lpszText ? info.lpszText : info.szText;
    if (text == info.szText) {
        info.szText[79] = L'\0';  // a filler that forgot the terminator is cut, not overrun
    }
    return std::wstring(text);
}

bool CToolTipCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !m_active) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* help = static_cast<QHelpEvent*>(event);
    if (!widget || !FindTool(widget, help->pos())) {
        return false;
    }
    const std::wstring text = TextFor(widget, help->pos());
    if (text.empty()) {
        // An empty answer also takes down a tip that is still showing.
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), QString::fromStdWString(text), widget);
    }
    return true;
}
