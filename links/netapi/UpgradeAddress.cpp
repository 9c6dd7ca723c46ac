/*
 * Splits the text at its first colon and checks host, digits and port range in turn; the result is
 * written last, so a refused text leaves the caller's address unchanged.
 */
#include "netapi/UpgradeAddress.h"

#include <cctype>

bool ParseUpgradeAddress(const std::string& text, UpgradeAddress& address) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string digits = text.substr(colon + 1);
    // Five digits at most keep stoi from overflowing; 99999 still gets through here and is refused
    // by the range check.
    if (digits.empty() || digits.size() > 5) return false;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    const int port = std::stoi(digits);
    if (port < 1 || port > 65535) return false;
    address.host = text.substr(0, colon);
    address.port = port;
    return true;
}
