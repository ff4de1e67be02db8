#pragma once
// Plug-in packages: optional shared objects in the folder "Plugins" beside the executable.
// Only packages whose file names the edition declared known are loaded, each by its absolute
// path with RTLD_NOW | RTLD_LOCAL. A package exports two C entry points:
//
//   extern "C" void RegisterPlugins(TPluginManager* manager);  // creates and registers
//   extern "C" void PluginsSetup(const QString* params);       // optional
//
// Plug-ins derive from TPlugin; the classes they use of the terminal are resolved against the
// executable, which exports its symbols for them.

#include "Platform/Rtl/Component.h"
#include "Platform/Rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

TT_DECLARE_EXCEPTION(EPackageError, Exception)

class TPluginManager;

using TRegisterPluginsProc = void (*)(TPluginManager* manager);
using TPluginsSetupProc = void (*)(const QString* params);

// A status-bar panel that the main window hands to a plug-in: a background filling the panel
// with margins 1, 2, 1, 2 and a text filling it.
class IPluginStatusPanel {
 public:
  virtual ~IPluginStatusPanel() = default;
  virtual void SetText(const QString& text) = 0;
  // 0xAARRGGBB.
  virtual void SetBackColor(uint32_t argb) = 0;
};

// Where plug-in status panels come from: the main window's status bar.
class IPluginStatusPanelHost {
 public:
  virtual ~IPluginStatusPanelHost() = default;
  // A new panel owned by the host, valid while the host lives.
  virtual IPluginStatusPanel* CreatePluginStatusPanel(const QString& name,
                                                      const QString& description) = 0;
};

class TPlugin : public TComponent {
 public:
  // Records the package being registered (the current package handle).
  explicit TPlugin(TComponent* owner = nullptr);

  // The file name of the package that created the plug-in; empty when none did.
  QString FileName() const;
  // The class name without its namespaces and its first character ("TQuotesPlugin" ->
  // "QuotesPlugin").
  QString PluginName() const;
  void* Handle() const { return fHandle; }

  // A numbered event of the application; nothing in the base.
  virtual void Notify(uint32_t event);

 private:
  void* fHandle;
};

class TPluginManager : public TComponent {
 public:
  explicit TPluginManager(TComponent* owner = nullptr,
                          const QString& applicationFolder = QString());
  // Frees the plug-ins; the packages stay loaded until the process ends.
  ~TPluginManager() override;

  // Creates a manager of class T and loads everything. Loading is not part of the
  // constructor so that the class's overrides of RegisterKnownPlugins and SetupPlugins run.
  template <class T, class... Args> static std::unique_ptr<T> Create(Args&&... args) {
    auto manager = std::make_unique<T>(std::forward<Args>(args)...);
    manager->Load();
    return manager;
  }

  // Adds a package file name (without folder) to the program-wide list of known packages,
  // compared without regard to case.
  static void AddKnownPlugin(const QString& bplName);
  static bool IsKnownPlugin(const QString& bplName);
  // Empties the list (at program end, and between tests).
  static void ClearKnownPlugins();

  // Takes over a plug-in; packages call it from RegisterPlugins.
  void Register(TPlugin* plugin);
  // Passes an event to every plug-in, last to first. A plug-in whose handler raises is freed;
  // the others are still told.
  void Notify(uint32_t event);
  // Hands `params` to the package of the plug-in named `name` (exact). False when there is
  // none or the setup failed; a failing package is unloaded with every plug-in it made.
  bool PluginSetup(const QString& name, const QString& params);

  int PluginCount() const { return int(fPlugins.size()); }
  TPlugin* Plugin(int index) const { return fPlugins.at(size_t(index)).get(); }
  int ModuleCount() const { return int(fModules.size()); }

  IPluginStatusPanelHost* StatusPanelHost() const { return fStatusPanelHost; }
  void SetStatusPanelHost(IPluginStatusPanelHost* host) { fStatusPanelHost = host; }

 protected:
  // Finds, loads and registers the packages (see Create).
  void Load();

  // An edition declares its packages here (AddKnownPlugin) and configures them in
  // SetupPlugins; both empty in the base.
  virtual void RegisterKnownPlugins();
  virtual void SetupPlugins();
  // After at least one package was loaded: the language texts of the packages apply.
  virtual void UpdateTranslator();
  // A failure of a package, its registration or its setup: shown as an error.
  virtual void ShowError(const QString& className, const QString& message);

 private:
  void LoadPackage(const QString& path);
  void RegisterPackage(void* handle);
  // Frees the plug-ins of the package, forgets its handle and unloads it.
  void UnloadPackage(void* handle);
  void ReportCurrentError();

  QString fApplicationFolder;
  std::vector<void*> fModules; // dlopen handles, in load order
  std::vector<std::unique_ptr<TPlugin>> fPlugins;
  IPluginStatusPanelHost* fStatusPanelHost = nullptr;
};
