// ZevoClient: the program the operator starts.
#include "client/app/CZevoClientApp.h"
#include "platform/ui/UiLook.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program ends when the main frame closes, not when the login dialog does.
    application.setQuitOnLastWindowClosed(false);
    InstallFontSubstitutes();
    int result = 1;
    {
        CZevoClientApp client;
        if (client.InitInstance()) {
            result = application.exec();
        }
        client.ExitInstance();
    }
    return result;
}
