#pragma once
// The operator's rights as the live view's parts ask for them: the CMS's right
// numbers, and the one refusal shown when a right is missing.
class ILiveViewBasics;
class ILiveViewSession;
class QWidget;

constexpr const char* kLocalMediaRight = "0";  // snapshots and local recording
constexpr const char* kPtzRight = "4";
constexpr const char* kLiveViewRight = "5";
constexpr const char* kEMapRight = "6";

// True when the operator holds `right`; else tells the operator so in a
// message box over `parent` and returns false.
bool RequireRight(ILiveViewBasics& view, const ILiveViewSession& session, const char* right, QWidget* parent);
