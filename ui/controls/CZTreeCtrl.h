#pragma once
// A tree whose selected item always shows the highlight colours, also while
// the tree does not have the focus.
#include <QColor>
#include <QTreeWidget>

class CZTreeCtrl : public QTreeWidget {
public:
    explicit CZTreeCtrl(QWidget* parent = nullptr);

    QColor HighlightColour() const { return m_highlight; }

private:
    QColor m_highlightText;
    QColor m_highlight;
};
