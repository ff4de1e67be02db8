/*
 * Loads shared objects with dlopen, lets them create plug-ins and passes events and settings on to
 * them. Load works in phases: it opens the known packages, updates the translator, runs their
 * RegisterPlugins and then calls SetupPlugins. While a package registers, gCurrentPackage holds
 * its handle, and the TPlugin constructor copies it; that handle later tells which plug-ins must
 * be freed before their package is closed. Failures in loading, registration or setup end in
 * ReportCurrentError.
 */
#include "Core/Plugins/zoPlugins.h"

#include "Base/TaskDialogs.h"
#include "Base/zoUtils.h"
#include "Platform/Rtl/SameText.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <dlfcn.h>
#include <link.h>
#include <typeinfo>

namespace {

// The package whose RegisterPlugins is running; null otherwise. GUI thread only.
void* gCurrentPackage = nullptr;

// A local static is built on first use, so names can be added even from initialisers that run
// before main.
QStringList& KnownPlugins() {
  static QStringList list;
  return list;
}

// dlerror also clears the pending error, so a second call in a row returns null and gives an empty
// string here.
QString DlError() {
  const char* text = dlerror();
  return text ? QString::fromLocal8Bit(text) : QString();
}

} // namespace

// ---- TPlugin

TPlugin::TPlugin(TComponent* owner) : TComponent(owner), fHandle(gCurrentPackage) {}

QString TPlugin::FileName() const {
  if (!fHandle)
    return QString();
  // The link map belongs to the loader and is not freed here. Its name is the path the object was
  // loaded from, not the bare file name.
  link_map* map = nullptr;
  if (dlinfo(fHandle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
    return QString();
  return QString::fromLocal8Bit(map->l_name).left(4096);
}

QString TPlugin::PluginName() const {
  // The class's own name, without the namespaces it is declared in.
  const QString name = ClassName();
  // For "ns::TQuotesPlugin" the last "::" is at 2, and 2 + 3 skips both colons and the "T",
  // leaving "QuotesPlugin". Without a namespace just the first character goes.
  const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
  return name.mid(colons < 0 ? 1 : colons + 3);
}

void TPlugin::Notify(uint32_t /*event*/) {}

// ---- TPluginManager

TPluginManager::TPluginManager(TComponent* owner, const QString& applicationFolder)
    : TComponent(owner),
      fApplicationFolder(applicationFolder.isEmpty() ? ApplicationFolder() : applicationFolder) {}

TPluginManager::~TPluginManager() {
  // Cleared in the body, the plug-ins are destroyed while the manager's members still exist. No
  // package is closed here, so the code of their destructors is still mapped.
  fPlugins.clear();
}

// The list stays sorted without regard to case: with "a.bpl" and "C.bpl" present, "B.bpl" goes in
// at index 1. A name already known in another case is not added again.
void TPluginManager::AddKnownPlugin(const QString& bplName) {
  QStringList& list = KnownPlugins();
  if (IsKnownPlugin(bplName))
    return;
  const auto at =
      std::lower_bound(list.begin(), list.end(), bplName, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
      });
  list.insert(at, bplName);
}

bool TPluginManager::IsKnownPlugin(const QString& bplName) {
  const QStringList& list = KnownPlugins();
  return std::any_of(list.begin(), list.end(),
                     [&](const QString& known) { return SameIdentifier(known, bplName); });
}

void TPluginManager::ClearKnownPlugins() {
  KnownPlugins().clear();
}

void TPluginManager::Load() {
  // The names must be known before the folder is read, because LoadPackage silently skips a file
  // that is not on the list.
  RegisterKnownPlugins();
  const QDir folder(QDir(fApplicationFolder).filePath(QStringLiteral("Plugins")));
  if (folder.exists()) {
    QDir listing(folder);
    listing.setNameFilters({QStringLiteral("*.bpl")});
    listing.setFilter(QDir::Files | QDir::Hidden);
    // Sorting makes the load order, and with it the registration order, independent of the order
    // the file system lists files in.
    listing.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : listing.entryInfoList()) {
      // The name filter also matches "a.bpl" inside longer names on some file systems;
      // only the exact extension counts.
      if (!file.fileName().endsWith(QStringLiteral(".bpl"), Qt::CaseInsensitive))
        continue;
      LoadPackage(file.absoluteFilePath());
    }
  }
  if (!fModules.empty())
    UpdateTranslator();
  // Registration may unload a failing package: walk a copy.
  const std::vector<void*> loaded = fModules;
  for (void* handle : loaded)
    RegisterPackage(handle);
  SetupPlugins();
}

void TPluginManager::LoadPackage(const QString& path) {
  const QString fileName = QFileInfo(path).fileName();
  if (!IsKnownPlugin(fileName))
    return;
  void* handle = nullptr;
  try {
    if (!QDir::isAbsolutePath(path))
      throw EPackageError(QStringLiteral("%1 is not a valid plugin").arg(fileName));
    // Drops an error left by an earlier call, so that DlError below reports this dlopen.
    dlerror();
    handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
      throw EPackageError(DlError());
    if (!dlsym(handle, "RegisterPlugins"))
      throw EPackageError(QStringLiteral("%1 is not a valid plugin").arg(fileName));
    // dlopen returns the same handle for an object that is already open, for example through a
    // second link to it; the handle is listed once, so it is registered once.
    if (std::find(fModules.begin(), fModules.end(), handle) == fModules.end())
      fModules.push_back(handle);
  } catch (...) {
    // A handle that did not reach fModules has no other owner and is closed here; a listed one is
    // left to UnloadPackage.
    if (handle && std::find(fModules.begin(), fModules.end(), handle) == fModules.end())
      dlclose(handle);
    ReportCurrentError();
  }
}

void TPluginManager::RegisterPackage(void* handle) {
  try {
    auto registerProc = reinterpret_cast<TRegisterPluginsProc>(dlsym(handle, "RegisterPlugins"));
    if (!registerProc)
      throw EPackageError(QStringLiteral("RegisterPlugins is missing"));
    // Plug-ins constructed during this call take the handle from here. It is reset on both ways
    // out, or a plug-in created later would be counted to this package and freed with it.
    gCurrentPackage = handle;
    registerProc(this);
    gCurrentPackage = nullptr;
  } catch (...) {
    gCurrentPackage = nullptr;
    UnloadPackage(handle);
    ReportCurrentError();
  }
}

void TPluginManager::UnloadPackage(void* handle) {
  // The plug-ins' code lives in the package: they go before it does, or a later Notify
  // would call into unmapped memory.
  std::erase_if(fPlugins, [&](const std::unique_ptr<TPlugin>& p) { return p->Handle() == handle; });
  // A handle no longer listed is not closed again, so a repeated call does no harm.
  const auto at = std::find(fModules.begin(), fModules.end(), handle);
  if (at != fModules.end()) {
    fModules.erase(at);
    dlclose(handle);
  }
}

// Ownership passes to the manager. The same pointer given twice is ignored, since two unique_ptrs
// to one object would delete it twice.
void TPluginManager::Register(TPlugin* plugin) {
  if (!plugin)
    return;
  if (std::any_of(fPlugins.begin(), fPlugins.end(),
                  [&](const std::unique_ptr<TPlugin>& p) { return p.get() == plugin; }))
    return;
  fPlugins.emplace_back(plugin);
}

void TPluginManager::Notify(uint32_t event) {
  for (size_t i = fPlugins.size(); i-- > 0;) {
    // A handler can shrink the list. If the one at index 2 leaves a single plug-in, index 1 is
    // skipped here and the loop goes on with index 0.
    if (i >= fPlugins.size())
      continue;
    try {
      fPlugins[i]->Notify(event);
    } catch (...) {
      // A handler that raised is dropped; the exception stops here.
      if (i < fPlugins.size())
        fPlugins.erase(fPlugins.begin() + std::ptrdiff_t(i));
    }
  }
}

bool TPluginManager::PluginSetup(const QString& name, const QString& params) {
  const auto found =
      std::find_if(fPlugins.begin(), fPlugins.end(),
                   [&](const std::unique_ptr<TPlugin>& p) { return p->PluginName() == name; });
  if (found == fPlugins.end())
    return false;
  TPlugin* plugin = found->get();
  // Pointer and handle are taken before the call, since setup may change fPlugins and invalidate
  // the iterator.
  void* handle = plugin->Handle();
  try {
    // A plug-in without a package, or a package without PluginsSetup, takes the failure path
    // below: the former is freed alone, the latter is unloaded with its plug-ins.
    const auto setup =
        handle ? reinterpret_cast<TPluginsSetupProc>(dlsym(handle, "PluginsSetup")) : nullptr;
    if (!setup)
      throw EPackageError(QStringLiteral("%1 is not a valid plugin").arg(plugin->FileName()));
    setup(&params);
    return true;
  } catch (...) {
    if (handle) {
      UnloadPackage(handle);
    } else {
      std::erase_if(fPlugins, [&](const std::unique_ptr<TPlugin>& p) { return p.get() == plugin; });
    }
    ReportCurrentError();
    return false;
  }
}

void TPluginManager::RegisterKnownPlugins() {}

void TPluginManager::SetupPlugins() {}

void TPluginManager::UpdateTranslator() {
  Translator().Update();
}

void TPluginManager::ShowError(const QString& className, const QString& message) {
  Q_UNUSED(className);
  TaskMessageDlg(message, zoError, {mrOk});
}

// Call it only from inside a catch block: the bare throw raises the current exception again to
// sort it by type, and with none active it would end the program.
void TPluginManager::ReportCurrentError() {
  try {
    throw;
  } catch (const Exception& e) {
    ShowError(QString::fromLatin1(typeid(e).name()), e.Message());
  } catch (const std::exception& e) {
    ShowError(QString::fromLatin1(typeid(e).name()), QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowError(QStringLiteral("unknown exception"), QStringLiteral("unknown exception"));
  }
}
