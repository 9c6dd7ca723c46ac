/*
 * Builds a small about box with the program's name, version and purpose, whose one button closes
 * it.
 */
#include "simpletool/dialogs/CAboutDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/DialogItems.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("关于 ZevoSimpleTool"));
    SetDlgCtrlID(this, IDD);
    // Wide enough for its title in the window frame.
    setMinimumWidth(320);
    auto* text = new QLabel(QString::fromUtf8("ZevoSimpleTool 1.0\n解码服务器配置工具"), this);
    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    SetDlgCtrlID(ok, 1);
    // Enter presses this button too, and accept ends an exec call with QDialog::Accepted.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(ok, 0, Qt::AlignRight);
}
