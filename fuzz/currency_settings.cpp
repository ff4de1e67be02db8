// The currency edition's settings files from outside: profile.xml with the edition's options
// (timeouts, overrides, signal kinds) and config.xml with connection profiles whose clearing
// endpoints are derived from the trading ones, and the main window's place ("Bounds"). Each
// input is written as one file, loaded by the edition's manager, read, saved, and loaded
// again: the saved file must load, every timeout must be one of its choices, and a place that
// reads must read back alike and open inside a work area of the displays.
//
// Input: one selector byte (bit 0: config.xml instead of profile.xml; bit 1: the clearing
// engine is in use), then the file's bytes.

#include "fuzz/FuzzSupport.h"

#include "Currency/fqMainRules.h"
#include "Currency/fqSettings.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Screens.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace {

const QString kUser = QStringLiteral("fuzz");

class TQuietDialogs : public ITaskDialogService {
 public:
  TTaskDialogAnswer Ask(const TTaskDialogRequest& request) override {
    return {CancelChoice(request.Buttons), false};
  }
};

// A display with a bar at its bottom and a taller one to its right.
class TTwoScreens : public IScreens {
 public:
  int DisplayCount() const override { return 2; }
  TDisplay Display(int index) const override {
    TDisplay display;
    display.Index = index;
    display.Primary = index == 0;
    display.Bounds = index == 0 ? TRect(0, 0, 1920, 1080) : TRect(1920, -200, 3120, 1720);
    display.WorkArea = index == 0 ? TRect(0, 0, 1920, 1040) : display.Bounds;
    return display;
  }
};

std::optional<TMainBounds> CheckBounds(const QString& text) {
  const std::optional<TMainBounds> bounds = ReadMainBounds(text);
  if (!bounds)
    return bounds;
  fuzz::Expect(ReadMainBounds(MainBoundsText(*bounds)) == bounds, "the place does not read back");
  const TTwoScreens screens;
  const TMainBounds placed = PlaceMainBounds(*bounds, screens);
  bool inside = false;
  for (int i = 0; i < screens.DisplayCount(); ++i)
    inside = inside || placed.Normal.Intersect(screens.Display(i).WorkArea) == placed.Normal;
  fuzz::Expect(inside && !placed.Normal.IsEmpty(), "the place opens off every work area");
  fuzz::Expect(placed.Maximized == bounds->Maximized, "the place lost its maximized state");
  return bounds;
}

void CheckProfile(TKQSettingsManager& manager) {
  auto* profile = dynamic_cast<TGVProfile*>(manager.Profile());
  fuzz::Expect(profile != nullptr, "the edition's manager has another profile class");
  const auto& off = TGVProfile::kTurboOffChoices;
  const auto& lock = TGVProfile::kTurboLockChoices;
  fuzz::Expect(std::find(off.begin(), off.end(), profile->TurboModeOffTimeout) != off.end(),
               "turbo-off timeout off its choices");
  fuzz::Expect(std::find(lock.begin(), lock.end(), profile->TurboModeLockTimeout) != lock.end(),
               "turbo-lock timeout off its choices");
  for (int i = 0; i < profile->ConfirmOverrides.Count(); ++i) {
    const int value = profile->ConfirmOverride(profile->ConfirmOverrides.Names(i));
    fuzz::Expect(value >= 0 && value <= 2, "override out of range");
  }
  TKQConnections& connections = manager.Globals()->Connections();
  for (int i = 0; i < connections.Count(); ++i)
    fuzz::Expect(dynamic_cast<TGVConnection*>(connections.Item(i)) != nullptr,
                 "a connection of another class");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir temp;
  static const bool ready = [] {
    RegisterFixedVariantType();
    SetTaskDialogService(std::make_unique<TQuietDialogs>());
    SetAppTitleKindsFactory([] { return std::make_unique<TKQAppTitleKinds>(); });
    RegisterCurrencyPresets();
    return true;
  }();
  (void)ready;
  const fuzz::TInput input(data, size);
  const bool config = (input.Selector & 1) != 0;
  KQClearingInUse() = (input.Selector & 2) != 0;

  const QString base = temp.path() + QStringLiteral("/settings");
  QDir(base).removeRecursively();
  const QString folder = config ? base : base + QStringLiteral("/Profiles/") + kUser;
  QDir().mkpath(folder);
  {
    QFile file(folder + (config ? QStringLiteral("/config.xml") : QStringLiteral("/profile.xml")));
    if (!file.open(QIODevice::WriteOnly))
      return 0;
    file.write(input.Bytes());
  }
  ResetSettingsLoadReports();
  const QString exe = temp.path() + QStringLiteral("/none");
  std::optional<TMainBounds> bounds;
  {
    auto manager = CreateGVSettingsManager(exe, {QStringLiteral("fuzz")});
    manager->SetFolder(base);
    manager->SetUserID(kUser);
    CheckProfile(*manager);
    bounds = CheckBounds(manager->Globals()->Bounds);
  } // saves every storage

  auto again = CreateGVSettingsManager(exe, {QStringLiteral("fuzz")});
  again->SetFolder(base);
  again->SetUserID(kUser);
  try {
    TSettingsStorage* storage =
        config ? static_cast<TSettingsStorage*>(again->Globals()) : again->Profile();
    fuzz::Expect(storage->LoadDocument(false), "a saved settings file does not load");
  } catch (const Exception& e) {
    fuzz::Fail(qPrintable(QStringLiteral("a saved settings file does not load: ") + e.Message()));
  }
  CheckProfile(*again);
  fuzz::Expect(CheckBounds(again->Globals()->Bounds) == bounds, "the place does not load back");
  return 0;
}
