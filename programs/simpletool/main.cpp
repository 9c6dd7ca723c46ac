// ZevoSimpleTool: finds the decoders on the local network and sets their
// network and platform registration parameters.
#include <QApplication>

#include "common/LogWrite.h"
#include "controls/CProgramLanguage.h"
#include "platform/ProcessPaths.h"
#include "simpletool/dialogs/CZevoSimpleToolDlg.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    LogInitExeDir();
    // The tool speaks the language the client is set to.
    const CProgramLanguage language(FolderOfPath(ExecutablePath()));
    CZevoSimpleToolDlg dialog;
    dialog.exec();
    return 0;
}
