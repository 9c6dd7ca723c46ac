#pragma once
// A read-only edit showing a folder's path. A path wider than the box is shown
// shortened in the middle, so both its start and its last folder stay in view;
// the whole path is in its tooltip, and shows in the edit while it has the
// focus, where the operator can scroll and copy it.
#include "controls/CZEdit.h"

class CZPathEdit : public CZEdit {
public:
    explicit CZPathEdit(QWidget* parent = nullptr);

    void SetPath(const QString& path);
    const QString& Path() const { return m_path; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowPath(bool whole);
    int TextWidth() const;

    QString m_path;
};
