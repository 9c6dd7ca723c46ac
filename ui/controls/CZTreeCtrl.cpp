/*
 * Copies the active highlight colours into the inactive palette group, so a selected row keeps its
 * colours when the window loses activation.
 */
#include "controls/CZTreeCtrl.h"

CZTreeCtrl::CZTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    QPalette colours = palette();
    m_highlightText = colours.color(QPalette::Active, QPalette::HighlightedText);
    m_highlight = colours.color(QPalette::Active, QPalette::Highlight);
    for (auto group : {QPalette::Inactive, QPalette::Active}) {
        colours.setColor(group, QPalette::HighlightedText, m_highlightText);
        colours.setColor(group, QPalette::Highlight, m_highlight);
    }
    setPalette(colours);
    setHeaderHidden(true);
}
