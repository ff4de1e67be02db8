/*
 * Runs the dialogs through which selected orders are put into a packet or written to a file. A
 * factory registered by name makes the dialog; its buttons call the passes of TAcceptPacketRules
 * in turn, and Take comes back through the GatherParams callback for each entry, so that the
 * frames can write their fields over the record's values. fCurrentRecord is set only during such a
 * callback and gates the gathering. The dialog owns the passes, the packet rules and the action
 * parameters, and the passes go before the packet rules they refer to. The form has to be built
 * before the labels and the check box are used.
 */
#include "Core/Packets/zoAcceptPacketDialog.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/Packets/zoAcceptPacket.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoOrderPackets.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include "Core/TransDialogs/zoTransControls.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// An Exception is asked for its own Message; for other types what() is read as UTF-8.
QString TextOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    return own->Message();
  return QString::fromUtf8(error.what());
}

} // namespace

// One function shared by all dialogs and empty until SetFileDialog is called; it has to be tested
// before use, since calling an empty std::function throws.
TdlgBaseAcceptPacket::TFileDialog& TdlgBaseAcceptPacket::FileDialog() {
  static TFileDialog dialog;
  return dialog;
}

void TdlgBaseAcceptPacket::SetFileDialog(TFileDialog dialog) {
  FileDialog() = std::move(dialog);
}

TdlgBaseTransaction* TAcceptPacketDialogMeta::NewInstance(QObject* owner, TRvsStore* store,
                                                          TDialogMode mode,
                                                          TRvsMarketType market) const {
  (void)owner;
  (void)store;
  (void)mode;
  (void)market;
  return nullptr;
}

// The owned parts of `args` are moved into the members. Packet and Rules must be set, as both are
// used here without a test. The callback may capture this because the dialog owns the rules that
// hold it.
TdlgBaseAcceptPacket::TdlgBaseAcceptPacket(const TTransDialogMeta& meta,
                                           TAcceptPacketDialogArgs args, TDialogMode mode)
    : TdlgBaseKQ(meta, args.Form, args.Store, mode, args.Market, args.Manager, args.ValueSets),
      fPacket(std::move(args.Packet)), fAction(std::move(args.Action)),
      fRules(std::move(args.Rules)), fSelected(args.Selected) {
  // The packet's transaction: the frames ask the facade of its fields (client codes).
  SetTransactionName(fPacket->TransName());
  SaveLastUsedParams = false;
  // Each entry: the record's values, then the frames' fields over them.
  fRules->GatherParams = [this](TRvsRecord* record, TRvsParams& params) {
    GatherParamsFor(record, &params);
  };
}

// Lends the record to GatherParams for one call. The pointer is cleared on both ways out, because
// a leftover one would let a later gathering outside a pass go through, with a record that may be
// gone by then.
void TdlgBaseAcceptPacket::GatherParamsFor(TRvsRecord* record, TRvsParams* params) {
  fCurrentRecord = record;
  try {
    GatherParams(params);
  } catch (...) {
    fCurrentRecord = nullptr;
    throw;
  }
  fCurrentRecord = nullptr;
}

// The new `rules` must refer to the new `packet`, not to the one being replaced. The callback
// lives in the rules object, so a fresh one needs it set again. The selected count is not touched
// here; it comes through SetSelected.
void TdlgBaseAcceptPacket::SetPasses(std::unique_ptr<TAcceptPacketRules> rules,
                                     std::unique_ptr<TOrderPacketFrameRules> packet,
                                     std::unique_ptr<TRvsParams> action) {
  // The old passes refer to the old packet's rules; they go first.
  fRules = std::move(rules);
  fPacket = std::move(packet);
  fAction = std::move(action);
  fRules->GatherParams = [this](TRvsRecord* record, TRvsParams& params) {
    GatherParamsFor(record, &params);
  };
}

// Writes to the hint labels, so BuildForm must have run.
void TdlgBaseAcceptPacket::SetSelected(int count) {
  fSelected = count;
  DisplaySource();
}

TdlgBaseAcceptPacket::~TdlgBaseAcceptPacket() {
  // The passes refer to the packet's rules; they go first.
  fRules.reset();
}

void TdlgBaseAcceptPacket::BuildForm() {
  TdlgBaseKQ::BuildForm();
  SetCaption(QStringLiteral("Create Accept Order Packet"));
  // Comes before SourceParent is asked, so an override can make here the container that
  // SourceParent then returns.
  BuildHeader();
  TTransControl* source = SourceParent();
  fHintMessage = source->Add<TTransLabel>(QStringLiteral("HintMessage"));
  fProgressLabel = source->Add<TTransLabel>(QStringLiteral("ProgressLabel"));
  fProgressLabel->SetCaption(QStringLiteral("Creating order packet..."));
  fProgressLabel->SetVisible(false);
  fNoOrdersHint = source->Add<TTransLabel>(QStringLiteral("NoOrdersHint"));
  fNoOrdersHint->SetCaption(QStringLiteral("No orders has been selected yet."));
  fSaveToFile = Add<TTransButton>(QStringLiteral("SaveToFile"), QStringLiteral("Save to File..."));
  fSaveToFile->TabOrder = 1000;
  connect(fSaveToFile, &TTransButton::Clicked, this,
          [this] { Guarded([this] { SaveToFileClick(); }); });
  // Needs both hint labels, so it follows their creation.
  DisplaySource();
}

void TdlgBaseAcceptPacket::FormCreate() {
  TdlgBaseKQ::FormCreate();
  Ok()->SetCaption(QStringLiteral("Save to Packet"));
}

void TdlgBaseAcceptPacket::DisplaySource() {
  // FormatPlural picks the word and Format fills in the number: 1 reads "1 order selected.", 3
  // reads "3 orders selected."
  fHintMessage->SetCaption(
      Format(FormatPlural(QStringLiteral("%d %[order;orders] selected."), fSelected), fSelected));
  fNoOrdersHint->SetVisible(fSelected == 0);
}

void TdlgBaseAcceptPacket::DisplayParams(TRvsParams* params) {
  DisplaySource();
  TdlgBaseKQ::DisplayParams(params);
  // The buttons follow what the frames now show.
  UpdateActions();
}

void TdlgBaseAcceptPacket::GatherParams(TRvsParams* params) {
  // Outside GatherParamsFor the parameters are left untouched, so a gathering started elsewhere
  // adds no frame fields.
  if (!fCurrentRecord || !params)
    return;
  TdlgBaseKQ::GatherParams(params);
}

QObject* TdlgBaseAcceptPacket::PopupParent() const {
  return View() ? View()->Window() : nullptr;
}

bool TdlgBaseAcceptPacket::InputAccepted() {
  // With nothing selected the inherited test is not run at all.
  return fSelected > 0 && TdlgBaseKQ::InputAccepted();
}

void TdlgBaseAcceptPacket::UpdateActions() {
  // The file button copies the state of the OK button, so the base has its turn first. fSaveToFile
  // is null until BuildForm makes it.
  TdlgBaseKQ::UpdateActions();
  if (fSaveToFile && Ok())
    fSaveToFile->SetEnabled(Ok()->Enabled());
}

void TdlgBaseAcceptPacket::OkClick() {
  SaveToPacketClick();
}

// Both questions come before the table is cleared, so stopping at either leaves the packet as it
// was. A standard exception is shown in a message and the dialog stays open.
void TdlgBaseAcceptPacket::SaveToPacketClick() {
  // Enter presses the default button even while it is disabled.
  if (!InputAccepted())
    return;
  try {
    if (!fRules->Check())
      return;
    const int answer = fRules->ClearQuestion();
    if (answer == mrCancel)
      return;
    // Clearing comes before Take; after mrNo the new entries join those already there.
    if (answer == mrYes)
      if (TRvsTable* table = fPacket->Table())
        table->Clear();
    fProgressLabel->SetVisible(true);
    // Override cursors stack up, so this call needs exactly one restore on each way out. The inner
    // catch does it for a throw and hands the error to the outer one for display.
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    try {
      fAdded = fRules->Take();
    } catch (...) {
      QGuiApplication::restoreOverrideCursor();
      fProgressLabel->SetVisible(false);
      throw;
    }
    // Restored before the message, so that the busy cursor does not stay while the user reads it.
    QGuiApplication::restoreOverrideCursor();
    fProgressLabel->SetVisible(false);
    ShowTaskDialog(PopupParent(), TAcceptPacketRules::DoneText(fAdded), zoInformation, {mrOk});
    // With nothing added the dialog stays open after the message, and the user can try again or
    // cancel.
    if (fAdded > 0)
      CloseDialog(mrOk);
  } catch (const std::exception& error) {
    ShowTaskDialog(PopupParent(), TextOf(error), zoError, {mrOk});
  }
}

// The packet keeps its own entries on this road, so there is no clear question. Check runs before
// the file name is asked for, so a selection with nothing usable ends without a file dialog.
void TdlgBaseAcceptPacket::SaveToFileClick() {
  if (!InputAccepted())
    return;
  try {
    if (!fRules->Check())
      return;
    QString fileName;
    // Counts the filter pairs below from 1: 1 is CSV, 2 the tab-separated text.
    int filterIndex = 1;
    if (!FileDialog() ||
        !FileDialog()(PopupParent(), QStringLiteral("Save Order Packet"),
                      QStringLiteral("CSV (comma-separated) (*.csv)|*.csv|Text Files "
                                     "(tab-separated) (*.txt)|*.txt"),
                      fileName, filterIndex))
      return;
    const int written = fRules->SaveToFile(fileName, filterIndex, FormatSettings::fromLocale());
    ShowTaskDialog(PopupParent(), TAcceptPacketRules::DoneText(written, fileName), zoInformation,
                   {mrOk});
    // mrClose is neither 0 nor mrCancel, so the store dialog remembers its check box on this way
    // out too.
    CloseDialog(mrClose);
  } catch (const std::exception& error) {
    ShowTaskDialog(PopupParent(), TextOf(error), zoError, {mrOk});
  }
}

// Hands out a reference to the one flag all store dialogs share, so callers can write through it.
// It starts as false.
bool& TdlgStoreOrdersToPacket::RememberedUseBalance() {
  static bool useBalance = false;
  return useBalance;
}

TdlgStoreOrdersToPacket::TdlgStoreOrdersToPacket(const TTransDialogMeta& meta,
                                                 TAcceptPacketDialogArgs args)
    : TdlgBaseAcceptPacket(meta, std::move(args)) {
  // Its last state is kept when the dialog closes, unless it was cancelled.
  connect(this, &TdlgBaseTransaction::ModalResultChanged, this, [this] {
    // A result of 0 means the dialog has not been closed. A disabled box is passed over: it was
    // unchecked for lack of BALANCE, and storing that would wipe out a remembered tick. The
    // pointer is tested because this handler is connected before BuildForm makes the box.
    if (ModalResult() != 0 && ModalResult() != mrCancel && fUseBalance && fUseBalance->Enabled())
      RememberedUseBalance() = fUseBalance->Checked();
  });
}

void TdlgStoreOrdersToPacket::BuildForm() {
  TdlgBaseAcceptPacket::BuildForm();
  SetCaption(QStringLiteral("Save Orders to Packet"));
  fUseBalance = Add<TTransCheckBox>(QStringLiteral("cbUseBalance"));
  fUseBalance->SetCaption(QStringLiteral("Use Balance instead of Quantity"));
  fUseBalance->TabStop = true;
}

void TdlgStoreOrdersToPacket::FormCreate() {
  TdlgBaseAcceptPacket::FormCreate();
  // Null when the passes are of another class: the box is then disabled and unchecked, and no
  // quantity column is switched.
  auto* store = dynamic_cast<TStoreOrdersPacketRules*>(&Rules());
  const bool available = store && store->BalanceAvailable();
  fUseBalance->SetEnabled(available);
  fUseBalance->SetChecked(available && RememberedUseBalance());
  // Applied by hand, because the handler is connected only below and so misses the SetChecked
  // above.
  if (store)
    store->SetUseBalance(fUseBalance->Checked());
  connect(fUseBalance, &TTransControl::ValueChanged, this, [this, store] {
    if (store)
      store->SetUseBalance(fUseBalance->Checked());
  });
}

// These are defaulted here and not in the header because the unique_ptr members point to types
// only declared there, and destroying them needs the full types.
TAcceptPacketDialogArgs::TAcceptPacketDialogArgs() = default;
TAcceptPacketDialogArgs::~TAcceptPacketDialogArgs() = default;
TAcceptPacketDialogArgs::TAcceptPacketDialogArgs(TAcceptPacketDialogArgs&& other) noexcept =
    default;
TAcceptPacketDialogArgs&
TAcceptPacketDialogArgs::operator=(TAcceptPacketDialogArgs&& other) noexcept = default;

void RegisterAcceptPacketDialogClass(const QString& name,
                                     TAcceptPacketDialogClass::TFactory factory) {
  RegisterClass(std::make_shared<TAcceptPacketDialogClass>(name, std::move(factory)));
}

std::shared_ptr<TAcceptPacketDialogClass> FindAcceptPacketDialogClass(const QString& name) {
  // An empty name gives null without a look in the registry.
  return name.isEmpty() ? nullptr : GetClassAs<TAcceptPacketDialogClass>(name);
}

// Each factory's static meta is made on its first call and shared by the dialogs it makes, which
// take it by reference. Make creates the form after the constructor has finished, so virtual calls
// made there reach the overrides of the derived class.
void RegisterBaseAcceptPacketDialogs() {
  RegisterAcceptPacketDialogClass(kAcceptPacketDialog, [](TAcceptPacketDialogArgs args) {
    static const TAcceptPacketDialogMeta kMeta(kAcceptPacketDialog);
    return TdlgBaseAcceptPacket::Make<TdlgBaseAcceptPacket>(kMeta, std::move(args));
  });
  RegisterAcceptPacketDialogClass(kStorePacketDialog, [](TAcceptPacketDialogArgs args) {
    static const TAcceptPacketDialogMeta kMeta(kStorePacketDialog);
    return TdlgBaseAcceptPacket::Make<TdlgStoreOrdersToPacket>(kMeta, std::move(args));
  });
}
