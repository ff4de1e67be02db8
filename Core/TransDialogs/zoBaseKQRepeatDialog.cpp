/*
 * Adds a button to a trading-engine dialog and lets the mode decide what it does. In enter and
 * packet modes a click finds the parameters that the inherited SaveParams stored and shows them
 * through RestoreParams; in change mode it sends OriginalParams again through ExecuteRestored.
 * BuildForm settles the button's role once, and UpdateActions keeps its enabled state in step with
 * the storage and the executing bracket.
 */
#include "Core/TransDialogs/zoBaseKQRepeatDialog.h"

#include "Base/zoSettings.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <memory>

TdlgBaseKQRepeat::TdlgBaseKQRepeat(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                                   TDialogMode mode, TRvsMarketType market, IUlsoManager* manager,
                                   TValueSets* valueSets)
    : TdlgBaseKQ(meta, owner, store, mode, market, manager, valueSets) {
  // SaveParams returns without writing unless this is set, and LastUsedParams would then find
  // nothing new.
  SaveLastUsedParams = true;
}

void TdlgBaseKQRepeat::BuildForm() {
  TdlgBaseKQ::BuildForm();
  fAgain = Add<TTransButton>(QStringLiteral("Again"), QStringLiteral("Repeat Last"));
  fAgain->TabOrder = 2;
  // The hint names the key of the edition's command; the button binds none itself.
  fAgain->Hint = QStringLiteral("Fill the form using previous order parameters (Ctrl+R)");
  connect(fAgain, &TTransButton::Clicked, this, [this] { Guarded([this] { AgainClick(); }); });
  switch (Mode()) {
  case dmEdit:
    fAgain->SetCaption(Tr(QStringLiteral("RestoreButton"), QStringLiteral("Restore")));
    fAgain->Hint.clear();
    break;
  case dmAccept:
  case dmCpEdit:
  case dmAmend:
    fAgain->SetVisible(false);
    break;
  case dmEnter:
  case dmPacket:
    break;
  }
}

TTransButton* TdlgBaseKQRepeat::CancelButton() const {
  if (Mode() == dmEdit && fAgain)
    return fAgain;
  return TdlgBaseKQ::CancelButton();
}

const TRvsParams* TdlgBaseKQRepeat::LastUsedParams() const {
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  TTarvoStorage* storage = settings ? settings->Storage() : nullptr;
  if (!storage)
    return nullptr;
  // SaveParams writes under DialogName(), so that key is tried first.
  if (const TRvsParams* params = storage->Find(DialogName()).Params())
    return params;
  if (TransactionName().isEmpty())
    return nullptr;
  return storage->Find(TransactionName()).Params();
}

void TdlgBaseKQRepeat::UpdateActions() {
  TdlgBaseKQ::UpdateActions();
  if (fAgain && fAgain->Visible())
    fAgain->SetEnabled(!Executing() && (Mode() == dmEdit || LastUsedParams() != nullptr));
}

void TdlgBaseKQRepeat::AgainClick() {
  if (Mode() == dmEnter || Mode() == dmPacket) {
    // A copy: showing the parameters may store new ones in their place.
    std::unique_ptr<TRvsParams> copy;
    if (const TRvsParams* last = LastUsedParams()) {
      copy = std::make_unique<TRvsParams>();
      copy->Assign(*last);
    }
    // The flag covers only the showing and is taken back on an exception too.
    SetRepeating(true);
    try {
      RestoreParams(copy.get());
    } catch (...) {
      SetRepeating(false);
      throw;
    }
    SetRepeating(false);
    return;
  }
  // Nothing was shown when the dialog opened: there is nothing to restore.
  if (!OriginalParams())
    return;
  // The sending steps may change the set they get, so they work on a copy and the opening
  // parameters stay intact for another press.
  TRvsParams params;
  params.Assign(*OriginalParams());
  ExecuteRestored(TransactionName(), &params);
}
