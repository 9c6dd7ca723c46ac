// ZevoIndiePlayer: plays the recording file named on its command line in the
// one player window of the user.
#include <string>

#include "indieplayer/CIndiePlayerApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The command line as given: its arguments joined by spaces.
    std::string path;
    for (int i = 1; i < argc; ++i) path += (i > 1 ? " " : "") + std::string(argv[i]);
    return CIndiePlayerApp().Run(path);
}
