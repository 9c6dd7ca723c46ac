#pragma once
// The play window comes from the ZevoPlayWnd library beside the plug-in,
// loaded by absolute path on first use and kept for the process's life (play
// windows live as long as their owners, which may outlive any one view).
class IVideoPlayWnd;

// A new play window, or null when the library or its export is missing.
IVideoPlayWnd* CreatePlayWndFromLibrary();
