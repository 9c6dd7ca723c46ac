#pragma once
// The alarm right: needed to query alarms and to open one for handling. The
// CMS stays the place that enforces it; the tab asks first to tell the user.

// Whether the session's rights list (numbers each followed by ";") holds right 7.
bool HasAlarmRight(const char* rights);
