// ZevoSimpleTool: finds the decoders on the local network and sets their
// network and platform registration parameters.
#include <QApplication>

#include "common/LogWrite.h"
#include "simpletool/dialogs/CZevoSimpleToolDlg.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    LogInitExeDir();
    CZevoSimpleToolDlg dialog;
    dialog.exec();
    return 0;
}
