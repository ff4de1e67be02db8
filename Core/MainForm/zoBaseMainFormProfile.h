#pragma once
// What the main window keeps in the user's profile and in its desktops besides the windows:
// the toolbars it registers, and the snapping options of the desktop manager. The window's
// hooks that use them (profile load and save, desktop load and save, the actions list) are
// TfmBaseMain's and live in zoBaseMainFormProfile.cpp.
//
// Profile layout of the snapping options, under the profile's document element:
//   <Snapping SnapToGrid="1" KeepInside="1" ParentSnap="1" FriendSnap="1">
//     <GridSize X="4" Y="4"/><SnapSize X="12" Y="12"/>
//   </Snapping>

#include "Core/MainForm/zoBaseMainFormParams.h"

#include <QString>
#include <vector>

class TSnapping;
class TXmlNode;
class TfmBaseMain;
struct TMainFormHandlers;

// One toolbar of the main window as it is registered with the toolbar manager: the
// toolbar's component name, the toolbar whose dock it shares (empty: its own), and the two
// flags of the registration (customisable, visible by default).
struct TMainToolbarEntry {
  QString Name;
  QString Dock;
  bool Customizable = false;
  bool Visible = false;

  bool operator==(const TMainToolbarEntry&) const = default;
};

// The toolbars in registration order; the charts toolbar not with ibNoChartsToolbar, the
// securities finder's only with ibSecFinderToolbar.
std::vector<TMainToolbarEntry> MainToolbarRegistrations(const TMainEditionConfig& edition);

// Sizes outside 1 .. kMaxSnapSize are not taken from a profile: the current ones stay.
inline constexpr int kMaxSnapSize = 1000;

// Writes "Snapping" under `profile` (replacing one that is there).
void SaveSnapping(TXmlNode profile, const TSnapping& snapping);
// Reads "Snapping" of `profile` into `snapping`; without one nothing changes. Missing or
// unreadable values keep theirs.
void LoadSnapping(const TXmlNode& profile, TSnapping& snapping);

// Binds the catalogue's "DesktopLoadExecute" (DesktopLoad and DesktopSave) and
// "MakeActionsListExecute" to the window's commands.
void BindProfileCommands(TfmBaseMain& form, TMainFormHandlers& handlers);
