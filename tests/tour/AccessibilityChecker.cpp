/*
 * Runs the checker script in a shell under a time limit, blocks until it ends and turns each line
 * it prints into a fault of the window, split at the first tab.
 */
#include "tests/tour/AccessibilityChecker.h"

#include <QCoreApplication>
#include <QRect>

#include <cstdio>

std::vector<TourFault> RunAccessibilityChecker(const std::string& checker, const std::string& window, const QRect& box,
                                               int seconds) {
    std::vector<TourFault> faults;
    char arguments[160];
    std::snprintf(arguments, sizeof arguments, " --pid %lld --box %d %d %d %d",
                  static_cast<long long>(QCoreApplication::applicationPid()), box.x(), box.y(), box.width(),
                  box.height());
    // Error output joins the pipe, so a Python traceback arrives as lines too; those without a tab
    // are listed as messages of the checker itself.
    const std::string command =
        "timeout " + std::to_string(seconds) + " /usr/bin/python3 '" + checker + "'" + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        faults.push_back({window, "", "the accessibility checker did not start"});
        return faults;
    }
    char line[2048];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const size_t tab = text.find('\t');
        if (tab == std::string::npos) {
            faults.push_back({window, "", "accessibility checker: " + text});
        } else {
            faults.push_back({window, text.substr(0, tab), text.substr(tab + 1)});
        }
    }
    // Status 1 (256 from pclose) is the checker's "faults found", which are listed above.
    const int status = ::pclose(pipe);
    // When the time limit strikes, timeout exits with 124, which pclose gives as 124 * 256 =
    // 31744, so it is reported here after the faults already read.
    if (status != 0 && status != 256)
        faults.push_back({window, "", "the accessibility checker failed (" + std::to_string(status) + ")"});
    return faults;
}
