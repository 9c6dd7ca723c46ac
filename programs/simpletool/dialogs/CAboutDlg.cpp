/*
 * Builds a small modal-style box from a text and an OK button; the widgets are children of the
 * dialog, so they are deleted with it.
 */
#include "simpletool/dialogs/CAboutDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/DialogItems.h"
#include "simpletool/dialogs/ToolText.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ToolText("about_title"));
    SetDlgCtrlID(this, IDD);
    // Wide enough for its title in the window frame.
    setMinimumWidth(320);
    auto* text = new QLabel("ZevoSimpleTool 1.0\n" + ToolText("about_text"), this);
    auto* ok = new QPushButton(ToolText("ok"), this);
    SetDlgCtrlID(ok, 1);
    // Enter presses OK too, and either way accept() closes the dialog with the Accepted result.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(ok, 0, Qt::AlignRight);
}
