// The terminal's settings files from outside: config.xml with its connection profiles,
// profile.xml, params.xml, layout.xml, template.xml, filters.xml and datasets.xml. Each
// input is written as one file into a settings folder, loaded by the settings manager as at
// start-up and logon, read through the storages' interfaces, saved, and loaded again: what
// the manager saves must load as a valid file of its kind.
//
// Input: one selector byte (bits 0-2: the file, in the order above, modulo 7; bit 3: the
// clearing engine is in use), then the file's bytes.

#include "fuzz/FuzzSupport.h"

#include "Base/JdqExport.h"
#include "Base/zoKQSettings.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const char* const kFiles[] = {"config.xml",   "profile.xml", "params.xml",  "layout.xml",
                              "template.xml", "filters.xml", "datasets.xml"};
const QString kUser = QStringLiteral("fuzz");

// Answers every question with its cancel choice, without logging.
class TQuietDialogs : public ITaskDialogService {
 public:
  TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override {
    return {CancelChoice(request.Buttons), false};
  }
};

void ReadEverything(TKQSettingsManager& manager) {
  TKQGlobals& globals = *manager.Globals();
  (void)globals.IsLatin();
  TKQConnections& connections = globals.Connections();
  for (int i = 0; i < connections.Count(); ++i) {
    TKQConnection& connection = *connections.Item(i);
    (void)connection.IsUAT();
    (void)connection.HasUser(kUser);
    TStringList params;
    connection.Ulso.LOKT.Crypto().Exec(params);
    for (int s = 0; s < connection.Sessions.Count(); ++s)
      (void)connection.Sessions.GetName(s);
  }
  (void)connections.EditingCopy();
  (void)connections.Current();
  TKQProfile& profile = *manager.Profile();
  (void)profile.SelectBoardsOnce();
  TTarvoStorage& storage = *manager.Storage();
  for (int i = 0; i < storage.Count(); ++i)
    (void)storage.Find(storage.GetName(i)).Params();
  TTarvoLayouts& layouts = *manager.Layouts();
  for (const QString& name : layouts.Enum())
    (void)layouts.Find(name);
  TTarvoTemplates& templates = *manager.Templates();
  for (const TXmlNode& table : templates.Root().Children()) {
    try {
      const QString code = table.Attribute(QStringLiteral("Code"));
      (void)templates.Enum(table.Name(), code);
      (void)templates.DefaultTemplate(table.Name(), code);
    } catch (const EAssertionFailed&) {
      // A table element whose name the program would never write.
    }
  }
  TTarvoFilters& filters = *manager.Filters();
  for (const TXmlNode& table : filters.Root().Children(QStringLiteral("Table")))
    (void)filters.Enum(table.Attribute(QStringLiteral("Code")));
  (void)manager.Datasets()->ValueSets();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir temp;
  static const bool ready = [] {
    RegisterFixedVariantType();
    SetTaskDialogService(std::make_unique<TQuietDialogs>());
    SetAppTitleKindsFactory([] { return std::make_unique<TKQAppTitleKinds>(); });
    SetCompatibilityFileName(temp.path() + QStringLiteral("/none/compatibility.xml"));
    return true;
  }();
  (void)ready;
  const fuzz::TInput input(data, size);
  const int kind = (input.Selector & 7) % 7;
  KQClearingInUse() = (input.Selector & 8) != 0;

  const QString base = temp.path() + QStringLiteral("/settings");
  QDir(base).removeRecursively();
  const QString folder = kind == 0 ? base : base + QStringLiteral("/Profiles/") + kUser;
  QDir().mkpath(folder);
  const QString fileName = folder + u'/' + QString::fromLatin1(kFiles[kind]);
  {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
      return 0;
    file.write(input.Bytes());
  }
  ResetSettingsLoadReports();
  {
    // No program folder: nothing replaces a config.xml that does not load.
    TKQSettingsManager manager(true, nullptr, nullptr, temp.path() + QStringLiteral("/none"),
                               {QStringLiteral("fuzz")});
    manager.SetFolder(base);
    manager.SetUserID(kUser);
    ReadEverything(manager);
  } // saves every storage

  // What was saved loads, with the root of its kind.
  TKQSettingsManager again(true, nullptr, nullptr, temp.path() + QStringLiteral("/none"),
                           {QStringLiteral("fuzz")});
  again.SetFolder(base);
  again.SetUserID(kUser);
  TSettingsStorage* storages[] = {again.Globals(), again.Profile(),   again.Storage(),
                                  again.Layouts(), again.Templates(), again.Filters(),
                                  again.Datasets()};
  try {
    fuzz::Expect(storages[kind]->LoadDocument(false), "a saved settings file does not load");
  } catch (const Exception& e) {
    fuzz::Fail(qPrintable(QStringLiteral("a saved settings file does not load: ") + e.Message()));
  }
  return 0;
}
