// ZevoIndiePlayer: plays the recording file named on its command line in the
// one player window of the user.
#include <string>

#include "controls/CProgramLanguage.h"
#include "indieplayer/CIndiePlayerApp.h"
#include "platform/ProcessPaths.h"

#include <QApplication>

int main(int argc, char** argv) {
    CIndiePlayerApp player;  // outlives the application: see its class
    QApplication application(argc, argv);
    // The player speaks the language the client is set to.
    const CProgramLanguage language(FolderOfPath(ExecutablePath()));
    // The command line as given: its arguments joined by spaces.
    std::string path;
    for (int i = 1; i < argc; ++i) path += (i > 1 ? " " : "") + std::string(argv[i]);
    return player.Run(path);
}
