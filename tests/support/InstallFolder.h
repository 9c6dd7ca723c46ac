#pragma once
// The installation folder a test runs against, ending with "/": the temporary
// one of tests/support/temp_install.sh when the test runs under it, else the
// build's. Tests that write what the installation keeps run under the script.
#include <cstdlib>
#include <string>

inline std::string InstallFolder() {
    const char* temporary = std::getenv("ZEVO_INSTALL_DIR");
    return std::string(temporary && *temporary ? temporary : ZEVO_BIN_DIR) + "/";
}
