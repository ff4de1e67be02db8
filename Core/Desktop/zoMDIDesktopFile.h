#pragma once
// The desktop as one XML element: its "Desktop" child (background colour, toolbar bars,
// customised colour schemes), the boards, sheets and windows of the desktop manager, the
// positions of open dialogs and the security check marks. Such elements are kept in the
// per-user layout store ("layout.xml": the last session and the desktops saved by name), in
// stand-alone layout files (root "Layout", written as windows-1251) and in offline folders.
//
// TDesktopFile saves and loads them over a desktop manager. The parts that belong to the main
// window (colour schemes, dialog positions, security marks, the title, the empty desktop) are
// hooks; an unset hook does nothing, and an unset LoadEmptyDesktop empties the manager.
//
// Loading a stand-alone document (LoadLayoutDocument) never leaves a half-loaded desktop: the
// current one is kept in an in-memory backup first and restored when anything fails, and when
// even that fails the desktop is emptied. The user is told the failure in an error dialog.

#include "Platform/Rtl/Xml.h"

#include <QString>
#include <QStringList>
#include <functional>

class TMDIManager;
class TTarvoLayouts;

// Colours in "DesktopColor" up to this one, read unsigned, are not applied.
inline constexpr uint32_t kLowestDesktopColor = 0xFF000003;
// The background of a desktop whose appearance has been reset (white smoke).
inline constexpr uint32_t kResetDesktopColor = 0xFFF5F5F5;

struct TDesktopHooks {
  // Colour schemes back to their defaults, marked unmodified (before every load).
  std::function<void()> ResetAppearance;
  // The main window's fallback when no desktop can be loaded.
  std::function<void()> LoadEmptyDesktop;
  // After "Desktop" was read: the title's market and role are evaluated again.
  std::function<void()> DesktopRead;
  // The background colour applied to the main window's own fill.
  std::function<void(uint32_t color)> SetFormColor;
  // One "Scheme" child of `desktop` per modified scheme; and reading them back.
  std::function<void(TXmlNode desktop)> SaveSchemes;
  std::function<void(const TXmlNode& desktop)> LoadSchemes;
  // The toolbars into "Bars" and back.
  std::function<void(TXmlNode bars)> SaveBars;
  std::function<void(const TXmlNode& bars)> LoadBars;
  // "Dialogs": the stored positions of open dialogs; reading takes the element as the store.
  std::function<void(TXmlNode element)> SaveDialogs;
  std::function<void(const TXmlNode& element)> LoadDialogs;
  // "Securities": the check marks, saved and read; then written into the securities table.
  std::function<void(TXmlNode element)> SaveSecurities;
  std::function<void(const TXmlNode& element)> LoadSecurities;
  std::function<void()> ApplySecurityMarks;
};

// Where the desktop after logon comes from.
struct TStartupDesktop {
  // Offline: "layout.xml" in this folder.
  bool Offline = false;
  QString OfflineFolder;
  // The logon dialog's choice to restore the last desktop.
  bool LastUsedLayout = true;
  // The value of the command line's "layout" switch; empty without one.
  QString LayoutSwitch;
  // The store of the last session's desktop; null for none.
  TTarvoLayouts* Layouts = nullptr;
  // On a first start (no session desktop), whether a default desktop may be offered.
  bool AllowImport = true;
  // The folder of default desktops ("Layouts" in the application folder).
  QString LayoutsFolder;
  QString PreferredRole;
  QString UserRole;
  QStringList RoleNames;
  // The import dialog started in `initialDir`; true when the user picked a file that loaded.
  std::function<bool(const QString& initialDir)> Import;
};

// The "*.xml" files directly in `folder`, with their full paths, in name order.
QStringList DefaultLayoutFiles(const QString& folder);
// The default desktop for a first start: the file named as `preferredRole`, else the one named
// as `userRole`, else the only file named after no role in `roleNames` (names without folder
// and extension, compared without regard to case). Empty when none is chosen.
QString ChooseDefaultLayout(const QStringList& files, const QString& preferredRole,
                            const QString& userRole, const QStringList& roleNames);

class TDesktopFile {
 public:
  explicit TDesktopFile(TMDIManager& manager) : fManager(manager) {}

  TDesktopHooks Hooks;

  // Replaces every child of `element` with the desktop.
  void SaveDesktop(TXmlNode element);
  // Closes every window and resets the appearance, then loads `element`; without an element
  // or without its "Desktop" child, the empty desktop. Errors pass to the caller.
  void LoadDesktop(const TXmlNode& element);
  // Loads a document's root with the backup and recovery; false (after telling the user)
  // when the root is not "Layout" or anything failed.
  bool LoadLayoutDocument(const TXmlNode& root);
  // Reads the file (a file that cannot be read or parsed raises EXmlError and changes
  // nothing) and loads its root with LoadLayoutDocument.
  bool LoadLayoutFile(const QString& path);
  // Writes the desktop as a stand-alone file.
  void ExportLayout(const QString& path);

  void SaveNamedDesktop(TTarvoLayouts& layouts, const QString& name);
  // False when there is no such desktop or it could not be loaded.
  bool LoadNamedDesktop(TTarvoLayouts& layouts, const QString& name);
  bool DropNamedDesktop(TTarvoLayouts& layouts, const QString& name);
  void SaveSessionDesktop(TTarvoLayouts& layouts);

  // Chooses and loads the desktop after logon. A damaged session desktop is recovered like
  // any other document (the logon goes on); a stand-alone file that cannot be read raises.
  void LoadStartupDesktop(const TStartupDesktop& startup);

  // Runs the empty-desktop hook (or empties the manager).
  void LoadEmptyDesktop();

 private:
  void ResetAppearance();
  bool LoadDefaultFromFolder(const TStartupDesktop& startup);

  TMDIManager& fManager;
};
