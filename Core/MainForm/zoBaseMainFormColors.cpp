// The colour entries of the window's own table actions that its formatters draw with.

#include "Core/MainForm/zoBaseMainForm.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/TarvoDraw/Source/TarvoStyle.h"

namespace {

struct TColorEntry {
  const char* Action;
  const char* Name;
  TAlphaColor Back;
  TAlphaColor Fore;
};

// Failed transactions, rising and falling securities, trading-time events to confirm.
constexpr TColorEntry kColorEntries[] = {
    {"TransLog", "Errors", 0xFFFF2B05, 0xFFFFFFFF},
    {"Secs", "Up", 0xFF00FB9E, 0xFF000000},
    {"Secs", "Down", 0xFFFF2B05, 0xFFFFFFFF},
    {"TradeTime", "Confirm", 0xFFFF2B05, 0xFFFFFFFF},
};

} // namespace

void TfmBaseMain::SetupColorEntries() {
  for (const TColorEntry& entry : kColorEntries) {
    auto* action =
        dynamic_cast<TRvsStyledAction*>(FindContextAction(QString::fromLatin1(entry.Action)));
    if (!action || !action->Colors())
      continue;
    TTarvoCustomColors& colors = action->Colors()->FindOrAdd(QString::fromLatin1(entry.Name));
    colors.SetAvailable(TTarvoColorValues(Bit(tcvBackColor) | Bit(tcvForeColor)));
    colors.SetValue(tcvBackColor, entry.Back);
    colors.SetValue(tcvForeColor, entry.Fore);
  }
}
