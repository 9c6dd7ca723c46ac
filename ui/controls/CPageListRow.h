#pragma once
// One row of the page list as assistive tools see it: a button named after
// its page that draws nothing (the list draws the rows) and lets the mouse
// through to the list. Pressing it through the accessibility tree chooses
// the page as a click on the row does.
#include <QAbstractButton>

class CPageListRow : public QAbstractButton {
public:
    CPageListRow(const QString& text, QWidget* list);

protected:
    void paintEvent(QPaintEvent*) override {}
};
