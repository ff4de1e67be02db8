#pragma once
// Choices that program entry makes before the application object exists.

// Windows place themselves (dialogs over their owners, stored positions), which a Wayland
// session does not allow a client. When the session is Wayland and an X server is reachable
// (DISPLAY is set), the X platform is chosen; a platform the user named in QT_QPA_PLATFORM
// is left alone. Returns whether it chose X.
bool PreferPlacementPlatform();
