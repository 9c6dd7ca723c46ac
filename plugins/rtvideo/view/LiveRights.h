#pragma once
// The one refusal the live view's parts show when the operator lacks a right
// (the rights are numbered in plugins/api/UserRights.h).
class ILiveViewBasics;
class ILiveViewSession;
class QWidget;

// True when the operator holds `right`; else tells the operator so in a
// message box over `parent` and returns false.
bool RequireRight(ILiveViewBasics& view, const ILiveViewSession& session, const char* right, QWidget* parent);
