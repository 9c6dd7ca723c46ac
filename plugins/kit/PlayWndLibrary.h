#pragma once
// The play window comes from the ZevoPlayWnd library beside the plug-in,
// loaded by absolute path on first use and kept for the process's life (play
// windows finish their deletion after their owners, which may be unloaded first).
class IVideoPlayWnd;

// A new play window, or null when the library or its export is missing.
IVideoPlayWnd* CreatePlayWndFromLibrary();
