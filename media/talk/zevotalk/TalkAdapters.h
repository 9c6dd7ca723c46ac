#pragma once
// The decoder adapters talk playback loads (ZevoPlayCtrlDAH), cached by name
// for the life of the library: each from <ZevoTalk's folder>/NAME/NAME.so.
#include <string>

class IZevoPlayCtrl;

// A new adapter object, or null when the library does not load or lacks its export.
IZevoPlayCtrl* CreateTalkAdapter(const std::string& name);
// Unloads every cached adapter library except ZevoPlayCtrlDAH, which cannot
// be unloaded safely, and empties the cache of the others.
void FreeTalkAdapters();
