#pragma once
// Loading of decoder adapters: each known adapter lives in the folder of its
// own name beside this library ("<folder>NAME/NAME.so"), is loaded once per
// process and stays loaded until the last play window goes.
#include <string>

class IZevoPlayCtrl;

// A new decoder of the named adapter, or null when the name is not a known
// adapter, the library cannot be loaded or lacks ZCreateDecPlay.
IZevoPlayCtrl* CreateDecPlay(const std::string& adapterName);

// Unloads every cached adapter except ZevoPlayCtrlDAH, which is never unloaded.
void FreeDecPlayModules();

// The folder adapters are looked for in ("/"-terminated); by default the
// folder of the library that holds this code. Tests point it at the build tree.
std::string DecoderFolder();
void SetDecoderFolder(const std::string& folder);

// How many adapter libraries are loaded.
size_t LoadedDecoderModules();
