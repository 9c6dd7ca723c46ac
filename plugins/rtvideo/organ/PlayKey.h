#pragma once
// Texts that name a channel on its way to a play window.
#include <string>

class IVideoPlayWnd;

// The play key: the first 19 characters of the GU id, the level and the GU id's
// last two characters ("%s-%d-%s"), so the GU id's own level digit is replaced.
std::string FormatPlayKey(const std::string& guId, int level);

// The level a play asks for: the node's own, except adaptive (8), which is the
// main stream (0) in the layout's large window and without a window, else the
// first sub stream (1). User-interface thread (it asks the play window).
int EffectiveStreamLevel(IVideoPlayWnd* playWnd, int window, int level);

// The domain route as one text: `count` ids of 32 characters each, joined by a
// backslash; a count of 0 or less, or no ids, gives "".
std::string BuildRouteText(int count, const char (*ids)[32]);

// The caption of a window: "%s[%s]" of the device name and the channel name.
std::string WindowCaption(const std::string& deviceName, const std::string& channelName);

// A favourite's caption: its name, with the device name (the next-to-last
// piece of its name path) in front when the path holds two backslashes or more.
std::string FavoriteCaption(const std::string& name, const std::string& namePath);
// A remembered window's caption from its name path: "device[channel]" from the
// last two elements, the last element alone after one '\\', else empty.
std::string BrowseCaption(const std::string& namePath);
// The device and channel names of a favourite's name path; false with fewer
// than two backslashes.
bool FavoriteNames(const std::string& namePath, std::string& device, std::string& channel);
