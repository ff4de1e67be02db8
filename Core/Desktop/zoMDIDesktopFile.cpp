/*
 * Turns the running desktop into one XML element and back, and picks the desktop shown after
 * logon. Saving to a file, under a name or for the session ends in SaveDesktop, which fills an
 * element the caller supplies. Loading from those sources goes through LoadLayoutDocument, which
 * backs up the current desktop with SaveDesktop before it calls LoadDesktop. LoadDesktop starts by
 * closing the windows, so a direct caller has nothing to return to when it throws. SaveDesktop and
 * LoadDesktop must agree on element names and nesting.
 */
#include "Core/Desktop/zoMDIDesktopFile.h"

#include "Base/TaskDialogs.h"
#include "Base/zoSettings.h"
#include "Core/Desktop/zoMDI.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcDesktop, "tradeterm.desktop")

const QString kLayout = QStringLiteral("Layout");
const QString kDesktop = QStringLiteral("Desktop");

QString InvalidDesktopFileText() {
  return Translator().Translate(u"Consts", u"InvalidDesktopFile",
                                QStringLiteral("Invalid desktop file format"));
}

void ShowLoadError(const QString& message) {
  TaskMessageDlg(message, zoError, {mrClose});
}

QString BaseName(const QString& path) {
  // Only the last extension goes: "Desk.v2.xml" is compared as "Desk.v2".
  return QFileInfo(path).completeBaseName();
}

} // namespace

QStringList DefaultLayoutFiles(const QString& folder) {
  QStringList files;
  const QDir dir(folder);
  const QStringList names = dir.entryList({QStringLiteral("*.xml")},
                                          QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& name : names)
    files << dir.absoluteFilePath(name);
  return files;
}

// With the files Common.xml and Trader.xml, the roles Trader and Sales, no preferred role and the
// user role Sales, no file matches the user. Trader is a role's name, so Common is the only
// unnamed file and is chosen. A second unnamed file would make the result empty.
QString ChooseDefaultLayout(const QStringList& files, const QString& preferredRole,
                            const QString& userRole, const QStringList& roleNames) {
  // The preferred role gets a pass of its own over all files, so that it wins even when the user
  // role's file sorts earlier.
  if (!preferredRole.isEmpty())
    for (const QString& file : files)
      if (BaseName(file).compare(preferredRole, Qt::CaseInsensitive) == 0)
        return file;
  QStringList unnamed; // files named after no role
  for (const QString& file : files) {
    const QString name = BaseName(file);
    if (!userRole.isEmpty() && name.compare(userRole, Qt::CaseInsensitive) == 0)
      return file;
    if (!roleNames.contains(name, Qt::CaseInsensitive))
      unnamed << file;
  }
  return unnamed.size() == 1 ? unnamed.front() : QString();
}

void TDesktopFile::SaveDesktop(TXmlNode element) {
  element.RemoveChildren();
  TXmlNode desktop = element.NeedChild(kDesktop);
  XmlClearNode(desktop);
  // The colour is written as a signed 32-bit value, as the files have always held it.
  XmlWriteValue(desktop.AppendChild(QStringLiteral("DesktopColor")),
                Variant(int32_t(fManager.Color())));
  TXmlNode bars = desktop.NeedChild(QStringLiteral("Bars"));
  if (Hooks.SaveBars)
    Hooks.SaveBars(bars);
  if (Hooks.SaveSchemes)
    Hooks.SaveSchemes(desktop);
  // The manager, the dialogs and the check marks get the root element, while bars and schemes go
  // inside "Desktop". LoadDesktop reads them from the same places.
  fManager.Save(element);
  if (Hooks.SaveDialogs)
    Hooks.SaveDialogs(element);
  if (Hooks.SaveSecurities)
    Hooks.SaveSecurities(element);
}

void TDesktopFile::ResetAppearance() {
  if (Hooks.ResetAppearance)
    Hooks.ResetAppearance();
  // The main window's fill and the boards hold the colour separately, so each change of colour has
  // to reach both.
  if (Hooks.SetFormColor)
    Hooks.SetFormColor(kResetDesktopColor);
  fManager.SetColor(kResetDesktopColor);
}

void TDesktopFile::LoadEmptyDesktop() {
  // A set hook replaces the whole fallback, including the closing of windows; the lines below run
  // only without it.
  if (Hooks.LoadEmptyDesktop) {
    Hooks.LoadEmptyDesktop();
    return;
  }
  fManager.Clear();
  ResetAppearance();
  fManager.Empty();
}

void TDesktopFile::LoadDesktop(const TXmlNode& element) {
  fManager.Clear();
  ResetAppearance();
  const TXmlNode desktop = element ? element.Child(kDesktop) : TXmlNode();
  if (!desktop) {
    LoadEmptyDesktop();
    return;
  }
  const TXmlNode colorNode = desktop.Child(QStringLiteral("DesktopColor"));
  if (colorNode) {
    // A value that is no 32-bit number is no colour: the current one stays.
    uint32_t color = 0;
    try {
      // The stored number is signed: 0xFFF5F5F5 is held as -657931, and the cast brings the same
      // bits back. The default is the manager's colour, which ResetAppearance has just set.
      color = uint32_t(XmlReadValue(colorNode, Variant(int32_t(fManager.Color()))).AsInteger());
    } catch (const Exception& error) {
      qCWarning(lcDesktop) << "desktop colour ignored:" << error.Message();
    }
    // After a failed read the colour is still 0 and stops here, so the reset colour stays. So does
    // any value whose top byte is below FF.
    if (color > kLowestDesktopColor) {
      if (Hooks.SetFormColor)
        Hooks.SetFormColor(color);
      fManager.SetColor(color);
    }
  }
  // The node is null when the file has no "Bars", so the hook must accept that.
  if (Hooks.LoadBars)
    Hooks.LoadBars(desktop.Child(QStringLiteral("Bars")));
  if (Hooks.LoadSchemes)
    Hooks.LoadSchemes(desktop);
  if (Hooks.DesktopRead)
    Hooks.DesktopRead();
  if (Hooks.LoadSecurities)
    Hooks.LoadSecurities(element);
  // The bars, schemes and check marks are handed over before the windows are created, the dialog
  // positions after them.
  fManager.Load(element, mdiNormal);
  if (Hooks.LoadDialogs)
    Hooks.LoadDialogs(element.Child(QStringLiteral("Dialogs")));
}

bool TDesktopFile::LoadLayoutDocument(const TXmlNode& root) {
  TXmlDocument backup(kLayout);
  try {
    SaveDesktop(backup.DocumentElement());
    // The root is tested inside the try block, so a wrong document ends like a failed load: the
    // backup is loaded again and the user is told. Elements from the layout store pass the same
    // test and must be named "Layout" too.
    if (!root || root.Name() != kLayout)
      throw Exception(InvalidDesktopFileText());
    LoadDesktop(root);
    if (Hooks.ApplySecurityMarks)
      Hooks.ApplySecurityMarks();
    return true;
  } catch (const std::exception& error) {
    // EAbort is logged and undone like other errors, but no dialog is shown for it.
    const bool silent = dynamic_cast<const EAbort*>(&error) != nullptr;
    const auto* known = dynamic_cast<const Exception*>(&error);
    const QString message = known ? known->Message() : QString::fromLocal8Bit(error.what());
    qCWarning(lcDesktop) << "desktop not loaded:" << message;
    // Restoring can throw as well; the empty desktop is then the last resort, and the message
    // shown below is still that of the first error.
    try {
      LoadDesktop(backup.DocumentElement());
    } catch (const std::exception& again) {
      qCWarning(lcDesktop) << "previous desktop not restored:" << again.what();
      LoadEmptyDesktop();
    }
    if (!silent)
      ShowLoadError(message);
    return false;
  }
}

bool TDesktopFile::LoadLayoutFile(const QString& path) {
  const TXmlDocument document = TXmlDocument::LoadFromFile(path);
  return LoadLayoutDocument(document.DocumentElement());
}

void TDesktopFile::ExportLayout(const QString& path) {
  TXmlDocument document(kLayout);
  SaveDesktop(document.DocumentElement());
  document.SaveToFile(path);
}

void TDesktopFile::SaveNamedDesktop(TTarvoLayouts& layouts, const QString& name) {
  SaveDesktop(layouts.Find(name, QStringLiteral("custom"), true));
}

bool TDesktopFile::LoadNamedDesktop(TTarvoLayouts& layouts, const QString& name) {
  // A null element from the store fails the root test, so an unknown name gives the invalid format
  // message and false.
  return LoadLayoutDocument(layouts.Find(name, QStringLiteral("custom"), false));
}

bool TDesktopFile::DropNamedDesktop(TTarvoLayouts& layouts, const QString& name) {
  return layouts.Drop(name, QStringLiteral("custom"));
}

void TDesktopFile::SaveSessionDesktop(TTarvoLayouts& layouts) {
  // The empty name and "session" are the key LoadStartupDesktop looks up; the two calls must stay
  // alike.
  SaveDesktop(layouts.Find(QString(), QStringLiteral("session"), true));
}

// The first source that applies wins: the offline folder, the empty desktop when the last one is
// not wanted, the command line's file, the session, then the default folder. A file or session
// that fails to load does not lead on to the next source, because LoadLayoutDocument has already
// recovered.
void TDesktopFile::LoadStartupDesktop(const TStartupDesktop& startup) {
  if (startup.Offline) {
    LoadLayoutFile(QDir(startup.OfflineFolder).filePath(QStringLiteral("layout.xml")));
    return;
  }
  if (!startup.LastUsedLayout) {
    LoadEmptyDesktop();
    return;
  }
  if (!startup.LayoutSwitch.isEmpty()) {
    LoadLayoutFile(startup.LayoutSwitch);
    return;
  }
  const TXmlNode session = startup.Layouts
                               ? startup.Layouts->Find(QString(), QStringLiteral("session"), false)
                               : TXmlNode();
  if (session) {
    // Through the recovering load: a damaged element must not stop the session's opening.
    LoadLayoutDocument(session);
    return;
  }
  if (!startup.AllowImport || !LoadDefaultFromFolder(startup))
    LoadEmptyDesktop();
}

// False makes the caller load the empty desktop. The import dialog is offered only when the folder
// has files but none could be chosen; a chosen file that fails does not lead to it.
bool TDesktopFile::LoadDefaultFromFolder(const TStartupDesktop& startup) {
  const QStringList files = DefaultLayoutFiles(startup.LayoutsFolder);
  if (files.isEmpty())
    return false;
  const QString chosen =
      ChooseDefaultLayout(files, startup.PreferredRole, startup.UserRole, startup.RoleNames);
  if (!chosen.isEmpty()) {
    try {
      return LoadLayoutFile(chosen);
    } catch (const EXmlError& error) {
      // A default desktop that cannot be read is no reason to stop the logon.
      qCWarning(lcDesktop) << "default desktop" << chosen << "not read:" << error.Message();
      ShowLoadError(error.Message());
      return false;
    }
  }
  return startup.Import && startup.Import(startup.LayoutsFolder);
}
