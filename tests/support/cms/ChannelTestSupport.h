#pragma once
// Small helpers shared by the tests of the channel and of the session.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "tests/support/PollUntil.h"
#include "xml/IZXmlParser.h"

// Polls `condition` every millisecond for up to `ms` of real time.
inline bool WaitUntil(const std::function<bool()>& condition, int ms = 3000) { return PollUntil(condition, ms, 1); }

// A field of a received message ("" when absent).
inline std::string FieldOf(IZXmlDocument* message, const char* name) {
    IZXmlElement* root = message ? message->FirstChildElement("message") : nullptr;
    IZXmlElement* child = root ? root->FirstChildElement(name) : nullptr;
    const char* text = child ? child->GetText(nullptr) : nullptr;
    return text ? text : "";
}

inline std::string TypeOf(IZXmlDocument* message) {
    IZXmlElement* root = message ? message->FirstChildElement("message") : nullptr;
    const char* type = root ? root->GetAttribute("type") : nullptr;
    return type ? type : "";
}
