#pragma once
// What the organisation panel is made with.
#include <functional>

class IDeviceConfig;
class IZCollectWnd;
class IZNodeTree;

// The objects the panel works with; null ones are made by their libraries'
// factories (tests hand in their own). The panel owns them all.
struct OrganPanelParts {
    IZNodeTree* tree = nullptr;
    IZCollectWnd* favorites = nullptr;
    // Makes the device-configuration object of one sheet, dialog or play
    // (one reference for the caller). Empty: the device library's.
    std::function<IDeviceConfig*()> makeDeviceConfig;
    // Starts a play worker running the task; false when no worker could be
    // started (the task then never runs). Empty: the panel's own workers.
    std::function<bool(std::function<void()> task)> startWorker;
};
