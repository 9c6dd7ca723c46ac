#pragma once
// The set-up tool's About dialog.
#include <QDialog>

class CAboutDlg : public QDialog {
public:
    enum { IDD = 100 };
    explicit CAboutDlg(QWidget* parent = nullptr);
};
