#pragma once
// A tooltip control: shows the tip of the tool under the mouse. A tool is a
// widget (or a rectangle of it) with a fixed text, or with its text asked for
// each time by sending WM_NOTIFY TTN_NEEDTEXTW to the tool's window.
// Owned by whoever creates it; it forgets tools whose widgets go away.
#include <QObject>
#include <QPointer>
#include <QRect>

#include <string>
#include <vector>

class QHelpEvent;
class QWidget;

class CToolTipCtrl : public QObject {
public:
    explicit CToolTipCtrl(QObject* parent = nullptr);

    void Activate(bool active) { m_active = active; }
    // An empty rectangle means the whole widget; an empty text means "ask the tool".
    void AddTool(QWidget* tool, const std::wstring& text = std::wstring(), const QRect& rect = QRect());
    void DelTool(QWidget* tool);
    // The text the tip shows for the point of the tool now (empty: no tip).
    std::wstring TextFor(QWidget* tool, const QPoint& point);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tool {
        QPointer<QWidget> widget;
        std::wstring text;
        QRect rect;
    };
    const Tool* FindTool(QWidget* widget, const QPoint& point) const;

    bool m_active = true;
    std::vector<Tool> m_tools;
};
