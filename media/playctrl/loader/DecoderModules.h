#pragma once
// Loading of decoder adapters, once per process for every user (play windows,
// recorded playback): each known adapter lives in the folder of its own name
// beside this library ("<folder>NAME/NAME.so"), is loaded once and stays
// loaded while any user holds the adapters.
#include <cstddef>
#include <string>

#include "common/ZevoExport.h"

class IZevoPlayCtrl;

// A new decoder of the named adapter, or null when the name is not a known
// adapter, the library cannot be loaded or lacks ZCreateDecPlay.
ZEVO_EXPORT IZevoPlayCtrl* CreateDecPlay(const std::string& adapterName);

// A user that makes decoders holds the adapters while any of its decoders may
// live, and lets go with FreeDecPlayModules.
ZEVO_EXPORT void HoldDecPlayModules();
// Lets go of one hold; when none is left, unloads every cached adapter except
// ZevoPlayCtrlDAH, which is never unloaded: at once without a user-interface
// thread, else once the calls posted to it before have run.
ZEVO_EXPORT void FreeDecPlayModules();

// The folder adapters are looked for in ("/"-terminated); by default the
// folder of the library that holds this code. Tests point it at the build tree.
ZEVO_EXPORT std::string DecoderFolder();
ZEVO_EXPORT void SetDecoderFolder(const std::string& folder);

// How many adapter libraries are loaded.
ZEVO_EXPORT size_t LoadedDecoderModules();
