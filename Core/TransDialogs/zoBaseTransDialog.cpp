/*
 * Runs a transaction dialog from creation to destruction. Create reuses an open window or builds a
 * new one, CreateForm adds frames, buttons and view, and RestoreParams fills the form. OK gathers
 * the parameters and passes them through checks, confirmation and saving to DoExecute, inside a
 * bracket that BeginTransaction opens and a reply or a failed send closes. These steps reach the
 * element frames through ForEachFrame and DoFrameAction, where the first refusal stops the walk. A
 * result in fModalResult ends a modal show, while a non-modal dialog closes later through
 * UpdateActions, QueueClose and FormClosed.
 */
#include "Core/TransDialogs/zoBaseTransDialog.h"

#include "Base/zoSettings.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SameText.h"
#include "Platform/Rtl/SecretNames.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QEventLoop>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

// The list, like the two registries below, is a function-local static: it is built at first use,
// so code that runs during static initialisation can already use it. Dialogs stand in it in the
// order of their creation, which Create relies on.
std::vector<TdlgBaseTransaction*>& AllDialogs() {
  static std::vector<TdlgBaseTransaction*> dialogs;
  return dialogs;
}

TTransDialogViewFactory& ViewFactory() {
  static TTransDialogViewFactory factory;
  return factory;
}

QStringList& NonModalClasses() {
  static QStringList classes;
  return classes;
}

// The window of a dialog without the widget layer: shown means a flag, a modal show a local
// event loop until the model's result is set.
class THeadlessTransDialogView : public ITransDialogView {
 public:
  explicit THeadlessTransDialogView(TdlgBaseTransaction& dialog) : fDialog(dialog) {}
  int RunModal() override {
    fVisible = true;
    // A result set before the show has already sent its signal; a loop started then would wait for
    // one that may not come.
    if (fDialog.ModalResult() == 0) {
      QEventLoop loop;
      QObject::connect(&fDialog, &TdlgBaseTransaction::ModalResultChanged, &loop,
                       &QEventLoop::quit);
      loop.exec();
    }
    fVisible = false;
    return fDialog.ModalResult();
  }
  void ShowNonModal() override { fVisible = true; }
  bool IsVisible() const override { return fVisible; }
  void HideView() override { fVisible = false; }
  void BringToFront() override {}
  void FocusControl(TTransControl*) override {}
  bool OtherModalActive() const override { return false; }

 private:
  TdlgBaseTransaction& fDialog;
  bool fVisible = false;
};

bool ProfileModalDialogs() {
  if (TTarvoSettingsManager* settings = InstalledSettingsManager())
    if (TTarvoProfile* profile = settings->Profile())
      return profile->ModalDialogs;
  return TTarvoProfile::DefaultModalDialogs();
}

// The first control of the tab order under `container` that takes the focus.
TTransControl* FirstFocusable(const TTransControl* container) {
  std::vector<TTransControl*> children = container->Controls();
  // The stable sort keeps controls with equal TabOrder in the order of their creation.
  std::stable_sort(
      children.begin(), children.end(),
      [](const TTransControl* a, const TTransControl* b) { return a->TabOrder < b->TabOrder; });
  for (TTransControl* child : children) {
    if (child->CanFocus())
      return child;
    // The search goes down into a child before it tries the next one, and a hidden or disabled
    // container is skipped with all it holds.
    if (child->Visible() && child->Enabled())
      if (TTransControl* inner = FirstFocusable(child))
        return inner;
  }
  return nullptr;
}

} // namespace

TTransDialogViewFactory SetTransDialogViewFactory(TTransDialogViewFactory factory) {
  // The previous factory goes back to the caller, who can put it back later. With an empty factory
  // CreateForm falls back to the headless view.
  return std::exchange(ViewFactory(), std::move(factory));
}

void RegisterNonModalDialogs(const QStringList& classNames) {
  for (const QString& name : classNames)
    if (!IsNonModalDialog(name))
      NonModalClasses() << name;
}

bool IsNonModalDialog(const QString& className) {
  return std::any_of(NonModalClasses().cbegin(), NonModalClasses().cend(),
                     [&](const QString& name) { return SameIdentifier(name, className); });
}

// ---- class functions --------------------------------------------------------------------

bool TTransDialogMeta::IsModal(TDialogMode mode) const {
  // A dialog is non-modal only when three things hold together: the profile does not ask for modal
  // dialogs, the mode is dmEnter and the class is registered. Change, accept, amend and packet
  // dialogs are therefore modal whatever the profile says.
  return ProfileModalDialogs() || mode != dmEnter || !IsNonModalDialog(ClassName());
}

bool TTransDialogMeta::IsSameDialog(const TdlgBaseTransaction* dialog, TDialogMode mode,
                                    TRvsMarketType market) const {
  // Classes are compared by the address of their meta object, so each dialog class needs one
  // lasting meta object.
  return dialog && &dialog->Meta() == this && dialog->Mode() == mode &&
         dialog->MarketType() == market;
}

QString TTransDialogMeta::ConfirmAction(TDialogMode mode) const {
  switch (mode) {
  case dmEnter:
    return TdlgBaseTransaction::Tr(QStringLiteral("ConfirmEnter"), QStringLiteral("enter"));
  case dmEdit:
  case dmCpEdit:
    return TdlgBaseTransaction::Tr(QStringLiteral("ConfirmEdit"), QStringLiteral("change"));
  case dmAccept:
    return TdlgBaseTransaction::Tr(QStringLiteral("ConfirmAccept"), QStringLiteral("accept"));
  case dmAmend:
    return TdlgBaseTransaction::Tr(QStringLiteral("ConfirmAmend"), QStringLiteral("amend"));
  case dmPacket:
    break;
  }
  // Packet mode has no action word; Confirm then asks with the prompt alone.
  return {};
}

// ---- creation ---------------------------------------------------------------------------

const std::vector<TdlgBaseTransaction*>& TdlgBaseTransaction::Dialogs() {
  return AllDialogs();
}

TdlgBaseTransaction* TdlgBaseTransaction::Create(const TTransDialogMeta& meta, QObject* owner,
                                                 TRvsStore* store, TDialogMode mode,
                                                 TRvsMarketType market) {
  // Only a non-modal request may be answered with a dialog that is already open, so a caller must
  // not take the returned dialog for a new one.
  if (!meta.IsModal(mode)) {
    int count = 0;
    TdlgBaseTransaction* candidate = nullptr;
    const std::vector<TdlgBaseTransaction*>& dialogs = AllDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
      TdlgBaseTransaction* dialog = *it;
      // A dialog that is closed, has its result or was never shown non-modally cannot be handed
      // out again.
      if (dialog->fClosed || dialog->fModalResult != 0 || !dialog->fShownNonModal)
        continue;
      // IsSameDialog gets the dialog's own market, which leaves the market to the second test: the
      // requested one must equal the dialog's stored one, unless the dialog reports mktAnything.
      if (meta.IsSameDialog(dialog, mode, dialog->MarketType()) &&
          (market == dialog->fMarketType || dialog->MarketType() == mktAnything)) {
        ++count;
        // The walk goes from the newest dialog to the oldest and overwrites the candidate each
        // time, so the oldest match remains.
        candidate = dialog;
      }
    }
    // With multiple instances allowed, four open matches still lead to a fifth dialog; with five
    // open, the oldest of them is returned instead. Without them a single match is enough for
    // reuse.
    if (meta.MultiInstance() && (meta.ClassOptions() & tcoMultiInstance) && count < 5)
      candidate = nullptr;
    if (candidate)
      return candidate;
  }
  TdlgBaseTransaction* dialog = meta.NewInstance(owner, store, mode, market);
  try {
    // The form is built after construction because BuildForm is virtual: called from the base
    // constructor, it would not reach the override of the derived class.
    dialog->CreateForm();
  } catch (...) {
    delete dialog;
    throw;
  }
  return dialog;
}

TdlgBaseTransaction::TdlgBaseTransaction(const TTransDialogMeta& meta, QObject* owner,
                                         TRvsStore* store, TDialogMode mode, TRvsMarketType market)
    : fMeta(meta), fOwner(owner), fMarketType(market), fMode(mode), fStore(store) {
  setObjectName(meta.ClassName());
  fTransactionName = meta.DefaultTransName();
  AllDialogs().push_back(this);
  AddOpenTransactionDialog(this);
  if (ITransactionDialogHost* host = Host())
    host->DialogCreated(this);
}

// The derived parts are already destroyed here, so virtual calls reach the versions of this class.
// The order matters: the frames finalize while the controls and the view still exist, and the
// dialog leaves the shared list only after its own parts are released.
TdlgBaseTransaction::~TdlgBaseTransaction() {
  fClosed = true;
  RenumberOthers();
  if (fFormCreated)
    Guarded([this] { ForEachFrame(faFinalizeControls); });
  // The window goes before the control models it shows.
  fView.reset();
  fEnabledControls.clear();
  fCopyOfParams.reset();
  ClearPending();
  auto& dialogs = AllDialogs();
  dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
  RemoveOpenTransactionDialog(this);
}

void TdlgBaseTransaction::BuildForm() {}

void TdlgBaseTransaction::CreateForm() {
  // A second call does nothing, so the buttons and their connections exist once.
  if (fFormCreated)
    return;
  BuildForm();
  fOk =
      Add<TTransButton>(QStringLiteral("Ok"), Tr(QStringLiteral("OkButton"), QStringLiteral("OK")));
  fCancel = Add<TTransButton>(QStringLiteral("Cancel"),
                              Tr(QStringLiteral("CancelButton"), QStringLiteral("Cancel")));
  // The high numbers put both buttons behind the controls of descendants that use smaller ones.
  fOk->TabOrder = 1000;
  fCancel->TabOrder = 1001;
  connect(fOk, &TTransButton::Clicked, this, [this] { Guarded([this] { OkClick(); }); });
  connect(fCancel, &TTransButton::Clicked, this, [this] { Guarded([this] { CancelClick(); }); });
  if (fMode == dmPacket)
    fOk->SetCaption(Tr(QStringLiteral("ToPacketButton"), QStringLiteral("To packet")));
  FormCreate();
  if (ViewFactory())
    fView = ViewFactory()(*this);
  if (!fView)
    fView = std::make_unique<THeadlessTransDialogView>(*this);
  if (ITransactionDialogHost* host = Host())
    host->DialogFormCreated(this);
  // ForEachFrame lets this action through although fFormCreated is still false. The flag is set
  // only afterwards, so a form whose building fails is destroyed without faFinalizeControls.
  ForEachFrame(faInitializeControls);
  fFormCreated = true;
}

ITransactionDialogHost* TdlgBaseTransaction::Host() const {
  return dynamic_cast<ITransactionDialogHost*>(fOwner.data());
}

// ---- properties -------------------------------------------------------------------------

void TdlgBaseTransaction::SetMode(TDialogMode value) {
  if (value == fMode)
    return;
  fMode = value;
  ModeChanged();
}

void TdlgBaseTransaction::SetFillColor(uint32_t value) {
  if (value == fFillColor)
    return;
  fFillColor = value;
  NotifyChanged();
}

void TdlgBaseTransaction::SetInstanceIndex(int value) {
  if (value == fInstanceIndex)
    return;
  fInstanceIndex = value;
  UpdateInstanceCaption();
}

// Takes an earlier number off before adding the new one, so numbers do not pile up: "Order: 2"
// loses the digit, the blank and the colon, and with index 3 becomes "Order: 3". Index 0 leaves
// the bare caption.
void TdlgBaseTransaction::UpdateInstanceCaption() {
  QString caption = Caption();
  qsizetype end = caption.size();
  while (end > 0 && caption[end - 1].isDigit())
    --end;
  if (end > 0 && caption[end - 1] == u' ')
    --end;
  if (end > 0 && caption[end - 1] == u':')
    --end;
  caption.truncate(end);
  if (fInstanceIndex > 0)
    caption += QStringLiteral(": ") + QString::number(fInstanceIndex);
  SetCaption(caption);
}

void TdlgBaseTransaction::SetModalResult(int value) {
  fModalResult = value;
  // OK goes dead as soon as there is a result, so a non-modal dialog that waits for its queued
  // close cannot send again.
  if (value != 0 && fOk)
    fOk->SetEnabled(false);
  emit ModalResultChanged();
}

void TdlgBaseTransaction::SetOriginalParams(const TRvsParams* value) {
  if (!value) {
    fCopyOfParams.reset();
    return;
  }
  // Passing in the dialog's own copy changes nothing.
  if (value == fCopyOfParams.get())
    return;
  // The new copy is finished before it replaces the old one; if Assign throws, the previous
  // parameters stay.
  auto copy = std::make_unique<TRvsParams>();
  copy->Assign(*value);
  fCopyOfParams = std::move(copy);
}

void TdlgBaseTransaction::SetActiveControl(TTransControl* control) {
  fActiveControl = control;
  if (fView && control)
    fView->FocusControl(control);
  emit ActiveControlChanged();
}

// Records a focus change that has already happened in the view. Unlike SetActiveControl it does
// not call FocusControl, so the report is not sent back to the view.
void TdlgBaseTransaction::ControlFocused(TTransControl* control) {
  if (control == fActiveControl)
    return;
  fActiveControl = control;
  emit ActiveControlChanged();
}

// ---- virtual operations -----------------------------------------------------------------

QString TdlgBaseTransaction::DialogName() const {
  return fMeta.ClassName();
}

void TdlgBaseTransaction::SettingsChanged() {
  if (!ProfileModalDialogs() && (ClassOptions() & tcoBlendInactive))
    ActivityChanged();
  ForEachFrame(faSettingsChanged);
}

QString TdlgBaseTransaction::WindowMenuCaption() const {
  return Caption();
}

void TdlgBaseTransaction::BeforeDisplayParams() {
  ForEachFrame(faBeforeDisplayParams);
}

void TdlgBaseTransaction::AfterDisplayParams() {
  ForEachFrame(faAfterDisplayParams);
  if (ITransactionDialogHost* host = Host())
    host->DialogParamsDisplayed(this);
}

bool TdlgBaseTransaction::CanClose() const {
  return !fExecuting;
}

bool TdlgBaseTransaction::CheckCanShow() {
  return fFormCreated && ForEachFrame(faCanShow);
}

void TdlgBaseTransaction::DisplayParams(TRvsParams* params) {
  // The host sees the parameters before any frame does, so what it changes in them is what the
  // frames show.
  if (ITransactionDialogHost* host = Host())
    host->DialogDisplayParams(this, params);
  if (OrdinalNumber.IsEmpty() && params)
    OrdinalNumber = ResultNumber(params);
  if (params) {
    // Replaces the first word of the caption and adds the number. With the default text, "Enter
    // Order" and number 123 become "Change Order # 123". Without a number the text is cut at "#",
    // or at the numero sign when a translation uses that, which leaves "Change Order".
    auto numbered = [&](const QString& key, const QString& defaultText) {
      QString rest = Caption();
      const qsizetype blank = rest.indexOf(u' ');
      rest = blank >= 0 ? rest.mid(blank + 1) : QString();
      const QString number =
          OrdinalNumber.IsNull() || OrdinalNumber.IsEmpty() ? QString() : VarToStr(OrdinalNumber);
      QString caption = Format(Tr(key, defaultText), rest, number);
      if (number.isEmpty()) {
        qsizetype cut = caption.indexOf(u'#');
        if (cut < 0)
          cut = caption.indexOf(QChar(0x2116));
        if (cut >= 0)
          caption.truncate(cut);
        caption = caption.trimmed();
      }
      SetCaption(caption);
    };
    switch (fMode) {
    case dmEdit:
    case dmCpEdit:
      numbered(QStringLiteral("EditCaption"), QStringLiteral("Change %s # %s"));
      // The modes that start from an existing order keep a copy of the parameters as shown, before
      // the user edits them.
      SetOriginalParams(params);
      break;
    case dmAccept:
      numbered(QStringLiteral("AcceptCaption"), QStringLiteral("Accept %s # %s"));
      break;
    case dmAmend:
      numbered(QStringLiteral("AmendCaption"), QStringLiteral("Amend %s # %s"));
      SetOriginalParams(params);
      break;
    default:
      break;
    }
  }
  ForEachFrame(faDisplayParams, params);
}

void TdlgBaseTransaction::GatherParams(TRvsParams* params) {
  // The frames write first and the host comes last, with the complete set before it.
  ForEachFrame(faGatherParams, params);
  if (ITransactionDialogHost* host = Host())
    host->DialogParamsGathered(this, params);
}

// Turns an action number into a call on one frame. The type behind `parameter` depends on the
// action: a frame for faFrameChanged, and a TRvsParams for gathering, displaying and validating. A
// caller must pass exactly that type, since the cast cannot check it. Only faInputAccepted,
// faValidate and faCanShow can answer false; an unknown action counts as accepted.
bool TdlgBaseTransaction::DoFrameAction(TfrmBaseTransaction* frame, int action, void* parameter) {
  auto* params = static_cast<TRvsParams*>(parameter);
  switch (action) {
  case faInitializeControls:
    frame->InitializeControls();
    break;
  case faFinalizeControls:
    frame->FinalizeControls();
    break;
  case faGatherParams:
    frame->GatherParams(params);
    break;
  case faDisplayParams:
    frame->DisplayParams(params);
    break;
  case faFrameChanged:
    frame->FrameChanged(static_cast<TfrmBaseTransaction*>(parameter), fChangedFrameControl);
    break;
  case faAfterDisplayParams:
    frame->AfterDisplayParams();
    break;
  case faInputAccepted:
    return frame->InputAccepted();
  case faValidate:
    return frame->Validate(params);
  case faCanShow:
    return frame->CanShow();
  case faSettingsChanged:
    frame->SettingsChanged();
    break;
  case faSetupFocus:
    frame->SetupFocus();
    break;
  case faBeforeDisplayParams:
    frame->BeforeDisplayParams();
    break;
  default:
    break;
  }
  return true;
}

bool TdlgBaseTransaction::InputAccepted() {
  return !fExecuting && ForEachFrame(faInputAccepted);
}

bool TdlgBaseTransaction::ForEachFrame(TTransControl* container, int action, void* parameter) {
  // Until the form is complete the other actions answer false, so InputAccepted and CheckCanShow
  // refuse by themselves.
  if (!fFormCreated && action != faInitializeControls && action != faFinalizeControls)
    return false;
  if (!container)
    return true;
  // The idle pass walks every frame: the creation order walks the live list by index (a
  // handler that adds or removes children is seen at once, never past the end); only the tab
  // order takes a sorted copy.
  std::vector<TTransControl*> sorted;
  if (IterationOrder == ioTabOrder) {
    sorted = container->Controls();
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const TTransControl* a, const TTransControl* b) { return a->TabOrder < b->TabOrder; });
  }
  const std::vector<TTransControl*>& children =
      IterationOrder == ioTabOrder ? sorted : container->Controls();
  bool result = true;
  // A frame is served before the frames nested in it, and the first false ends the whole walk
  // through all levels. For checks this means that later frames are not asked; for gathering and
  // displaying the base action answers true and the walk goes on.
  for (size_t i = 0; i < children.size() && result; ++i) {
    TTransControl* child = children[i];
    if (TfrmBaseTransaction* frame = child->AsFrame(); frame && AcceptsFrameAction(frame, action))
      result = DoFrameAction(frame, action, parameter);
    if (result && !child->Controls().empty())
      result = ForEachFrame(child, action, parameter);
  }
  return result;
}

void TdlgBaseTransaction::SetupFocus() {
  ForEachFrame(faSetupFocus);
  // A control is chosen here only when no frame has set one and the window is not visible yet, so
  // refilling an open form does not move the user's focus.
  if (!fActiveControl && !(fView && fView->IsVisible()))
    if (TTransControl* first = FirstFocusable(this))
      SetActiveControl(first);
}

bool TdlgBaseTransaction::ValidateParams(TRvsParams* params) {
  return ForEachFrame(faValidate, params);
}

void TdlgBaseTransaction::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  if (!sender)
    return;
  // ForEachFrame carries a single parameter, which the sender takes, so the changed control
  // travels in this field to DoFrameAction. The sender's own frame is told as well.
  fChangedFrameControl = control;
  ForEachFrame(faFrameChanged, sender);
}

bool TdlgBaseTransaction::Confirm(TRvsParams* params) {
  QString question = ConfirmMessage;
  if (question.isEmpty()) {
    question = fMeta.ConfirmAction(fMode);
    if (!question.isEmpty())
      question += u' ';
    question += fMeta.ConfirmPrompt();
  }
  return ShowConfirmation(question, fTransactionName, params, ConfirmFlags());
}

bool TdlgBaseTransaction::ShowConfirmation(const QString&, const QString&, TRvsParams*,
                                           TConfirmFlags) {
  return true;
}

void TdlgBaseTransaction::BeforeExecuteEx(QString& transName, TRvsParams* params,
                                          TDialogMode mode) {
  // The name is passed by reference, so these hooks can replace the transaction that is about to
  // be sent.
  fMeta.BeforeExecuteEx(transName, params, mode);
  BeforeExecute(transName, params);
}

void TdlgBaseTransaction::ExecuteFailed() {
  // Throws the exception being handled once more, so this may be called only from inside a catch
  // block; elsewhere the program would terminate.
  throw;
}

// ---- showing and closing ----------------------------------------------------------------

int TdlgBaseTransaction::ShowModal() {
  // A dialog that already has its result is not shown again; the earlier result is returned.
  if (fModalResult != 0) {
    const int result = fModalResult;
    if (fView)
      fView->HideView();
    return result;
  }
  bool canShow = true;
  // The frames are asked only before the first show. A refusal is stored as mrCancel, so later
  // calls end in the branch above.
  if (fShowCount == 0)
    canShow = CheckCanShow();
  ++fShowCount;
  if (!canShow) {
    fModalResult = mrCancel;
    if (fView)
      fView->HideView();
    return mrCancel;
  }
  UpdateActions();
  if (IsModal())
    return fView->RunModal();
  if (!fView->IsVisible())
    NumberInstance();
  fShownNonModal = true;
  fView->ShowNonModal();
  return 15;
}

void TdlgBaseTransaction::NumberInstance() {
  int count = 0;
  TdlgBaseTransaction* zero = nullptr;
  for (TdlgBaseTransaction* other : AllDialogs())
    if (other != this && !other->fClosed && other->fView && other->fView->IsVisible() &&
        fMeta.IsSameDialog(other, fMode, MarketType())) {
      ++count;
      if (other->fInstanceIndex == 0)
        zero = other;
    }
  // Numbers appear only from the second visible dialog of a kind on. The first has 0; when the
  // second is shown, the first becomes 1 and the new one 2; the third finds no 0 any more and
  // takes count + 1, which is 3.
  if (count == 0) {
    SetInstanceIndex(0);
  } else if (zero) {
    zero->SetInstanceIndex(1);
    SetInstanceIndex(2);
  } else {
    SetInstanceIndex(count + 1);
  }
}

void TdlgBaseTransaction::RenumberOthers() {
  std::vector<TdlgBaseTransaction*> same;
  for (TdlgBaseTransaction* other : AllDialogs())
    if (other != this && !other->fClosed && fMeta.IsSameDialog(other, fMode, MarketType()))
      same.push_back(other);
  // Closes the gap in the numbering: when 2 of 1, 2 and 3 goes, 3 becomes 2. A dialog that is left
  // alone loses its number.
  if (fInstanceIndex > 0)
    for (TdlgBaseTransaction* other : same)
      if (other->fInstanceIndex > fInstanceIndex)
        other->SetInstanceIndex(other->fInstanceIndex - 1);
  if (same.size() == 1)
    same.front()->SetInstanceIndex(0);
}

void TdlgBaseTransaction::UpdateActions() {
  if (fClosed)
    return;
  if (fOk)
    fOk->SetEnabled(fModalResult == 0 && InputAccepted());
  // A non-modal dialog closes from here, on a later pass after its result was set, and waits as
  // long as another modal window is active. fCloseQueued keeps repeated passes from queuing the
  // close twice.
  if (fShownNonModal && fModalResult != 0 && !fCloseQueued && fView && !fView->OtherModalActive())
    QueueClose();
}

void TdlgBaseTransaction::QueueClose() {
  fCloseQueued = true;
  // The dialog is the call's context: a call queued for a dialog that has gone is dropped.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The step runs straight from the event loop, where nothing else would catch an exception
        // of this code.
        Guarded([this] {
          if (fView)
            fView->HideView();
          FormClosed();
        });
      },
      Qt::QueuedConnection);
}

void TdlgBaseTransaction::FormClosed() {
  if (fClosed)
    return;
  // A window closed without a choice counts as cancelled.
  if (fModalResult == 0) {
    fModalResult = mrCancel;
    emit ModalResultChanged();
  }
  if (fShownNonModal) {
    fClosed = true;
    RenumberOthers();
    // The deletion waits for the event loop, because methods of this object may still be on the
    // call stack. A modal dialog is not deleted here.
    deleteLater();
  }
}

void TdlgBaseTransaction::CloseDialog(int result) {
  SetModalResult(result);
  // Only a modal view is hidden at once; for a non-modal one the stored result makes UpdateActions
  // queue the close.
  if (fView && IsModal())
    fView->HideView();
}

void TdlgBaseTransaction::CancelClick() {
  if (!fExecuting)
    CloseDialog(mrCancel);
}

// ---- parameters -------------------------------------------------------------------------

void TdlgBaseTransaction::RestoreParams(TRvsParams* params) {
  if (fExecuting || !params)
    return;
  BeforeDisplayParams();
  // The flag marks changes that come from filling the form rather than from the user. It is
  // cleared on an exception too, and before AfterDisplayParams, so that step already runs in the
  // normal state.
  fInitializing = true;
  try {
    DisplayParams(params);
  } catch (...) {
    fInitializing = false;
    throw;
  }
  fInitializing = false;
  AfterDisplayParams();
  SetupFocus();
}

void TdlgBaseTransaction::SaveParams(const TRvsParams* params) {
  // Accepting and restoring leave the stored set alone, so the next repeat still offers what the
  // user last entered.
  if (!params || !SaveLastUsedParams || fMode == dmAccept || fRestoring)
    return;
  TTarvoSettingsManager* settings = InstalledSettingsManager();
  TTarvoStorage* storage = settings ? settings->Storage() : nullptr;
  if (!storage)
    return;
  // Passwords and keys never reach the file.
  TRvsParams kept;
  kept.Assign(*params);
  // Going backwards keeps the indexes of the items still to be checked valid after a deletion.
  for (int i = kept.Count() - 1; i >= 0; --i)
    if (IsSecretParamName(kept.Items(i)->Name()))
      kept.TRvsCollection::Delete(i);
  storage->Find(DialogName()).SetParams(kept);
  storage->Save();
}

// ---- the OK road ------------------------------------------------------------------------

void TdlgBaseTransaction::OkClick() {
  if (fExecuting || fModalResult != 0)
    return;
  // Focus moves to OK before the parameters are gathered, so that what an edit does on losing
  // focus can still count.
  if (fOk && fOk->CanFocus())
    SetActiveControl(fOk);
  if (fMode == dmCpEdit)
    ExecuteCpEdit();
  else
    ExecuteNormal();
}

void TdlgBaseTransaction::ExecuteNormal() {
  TRvsParams params;
  GatherParams(&params);
  // The name that PrepareAmend returns stays in fTransactionName after this call.
  if (fMode == dmAmend)
    fTransactionName = PrepareAmend(&params);
  BeforeExecuteEx(fTransactionName, &params, fMode);
  // Packet mode sends nothing: the checked set is kept in OriginalParams for the opener to read
  // after mrOk. A failed check leaves the dialog open with no result.
  if (fMode == dmPacket) {
    if (PreValidate(&params) && ValidateParams(&params)) {
      SaveParams(&params);
      SetOriginalParams(&params);
      SetModalResult(mrOk);
    }
    return;
  }
  Execute(fTransactionName, &params, true);
}

void TdlgBaseTransaction::ExecuteCpEdit() {
  TRvsParams withdrawal;
  const QString first = PrepareCpEdit(&withdrawal);
  TRvsParams entry;
  GatherParams(&entry);
  BeforeExecuteEx(fTransactionName, &entry, fMode);
  // The withdrawal goes out first and the new entry waits as its successor. Index 1 selects the
  // entry as the set that is validated, confirmed and saved.
  MultiExecute({first, fTransactionName}, {&withdrawal, &entry}, 1, true);
}

// True means that the transaction was handed over, not that it was accepted; the outcome arrives
// later with the reply. A restored transaction skips the checks, the question and AfterConfirm,
// but still goes through BeforeSend. The caller may hold `params` on its stack, as ExecuteNormal
// does, so DoExecute must not keep the pointer.
bool TdlgBaseTransaction::Execute(const QString& transName, TRvsParams* params, bool showSuccess) {
  if (!fRestoring) {
    if (!PreValidate(params) || !ValidateParams(params))
      return false;
    if ((ClassOptions() & tcoAlwaysConfirm) || ConfirmFlags() != TConfirmFlags()) {
      // `transName` may be fTransactionName itself, which std::exchange would empty first.
      const QString saved = fTransactionName;
      fTransactionName = transName;
      bool confirmed = false;
      try {
        confirmed = Confirm(params);
      } catch (...) {
        fTransactionName = saved;
        throw;
      }
      fTransactionName = saved;
      if (!confirmed)
        return false;
    }
    AfterConfirm(transName, params);
  }
  BeforeSend(transName, params);
  SaveParams(params);
  fShowSuccess = showSuccess;
  // The bracket opens before the send, so the controls are already disabled when DoExecute runs.
  BeginTransaction();
  try {
    DoExecute(transName, params, false);
  } catch (...) {
    // Nothing was queued: the bracket ends here, and no reply will end it again.
    EndTransaction();
    ExecuteFailed();
  }
  return true;
}

bool TdlgBaseTransaction::MultiExecute(const QStringList& transNames,
                                       const std::vector<TRvsParams*>& params, int confirmIndex,
                                       bool showSuccess) {
  // The lists must match one to one and confirmIndex must point into them; empty lists are refused
  // by the same exception.
  if (params.empty() || int(params.size()) != transNames.size() || confirmIndex < 0 ||
      confirmIndex >= int(params.size()))
    throw Exception(QStringLiteral("Wrong parameters specified for MultiExecute()"));
  if (params.size() == 1)
    return Execute(transNames.front(), params.front(), showSuccess);
  TRvsParams* confirmed = params[size_t(confirmIndex)];
  const QString& confirmedName = transNames[confirmIndex];
  if (!ValidateParams(confirmed))
    return false;
  if (!fRestoring) {
    if ((ClassOptions() & tcoAlwaysConfirm) || ConfirmFlags() != TConfirmFlags()) {
      // The exchange works here because the name lies in the caller's list and cannot be
      // fTransactionName itself.
      const QString saved = std::exchange(fTransactionName, confirmedName);
      bool answer = false;
      try {
        answer = Confirm(confirmed);
      } catch (...) {
        fTransactionName = saved;
        throw;
      }
      fTransactionName = saved;
      if (!answer)
        return false;
    }
    AfterConfirm(confirmedName, confirmed);
  }
  SaveParams(confirmed);
  fShowSuccess = showSuccess;
  BeginTransaction();
  ClearPending();
  // Transaction 0 is sent below, so the queue starts with 1 and its position 0 holds transaction
  // 1. The sets are copied because the caller's may be gone when the reply comes: those of
  // ExecuteCpEdit live on its stack.
  for (size_t i = 1; i < params.size(); ++i) {
    fPendingTransNames << transNames[qsizetype(i)];
    auto copy = std::make_unique<TRvsParams>();
    copy->Assign(*params[i]);
    fPendingParams.push_back(std::move(copy));
  }
  fPendingIndex = 0;
  try {
    DoExecute(transNames.front(), params.front(), true);
  } catch (...) {
    EndTransaction();
    ExecuteFailed();
  }
  return true;
}

// `transName` is taken by value: BeforeExecuteEx may change it without changing the dialog's own
// transaction name. fRestoring is reset on both ways out, or the next ordinary OK would skip its
// checks and question.
bool TdlgBaseTransaction::ExecuteRestored(QString transName, TRvsParams* params) {
  fRestoring = true;
  try {
    BeforeExecuteEx(transName, params, fMode);
    const bool sent = Execute(transName, params, true);
    fRestoring = false;
    return sent;
  } catch (...) {
    fRestoring = false;
    throw;
  }
}

bool TdlgBaseTransaction::TakePending(QString& transName, std::unique_ptr<TRvsParams>& params) {
  if (!HasPending())
    return false;
  transName = fPendingTransNames[fPendingIndex];
  // Ownership passes to the caller and the slot stays behind empty; the index moves on, so each
  // successor is handed out once.
  params = std::move(fPendingParams[size_t(fPendingIndex)]);
  ++fPendingIndex;
  return true;
}

void TdlgBaseTransaction::ClearPending() {
  fPendingParams.clear();
  fPendingTransNames.clear();
  fPendingIndex = 0;
}

// ---- the executing bracket ---------------------------------------------------------------

void TdlgBaseTransaction::BeginTransaction() {
  // Brackets may be nested; only the outermost one saves and disables, and only its end restores.
  ++fTransactionCount;
  if (fTransactionCount != 1)
    return;
  // The focus is remembered before the controls are disabled, because that can take it away.
  fSavedActiveControl = fActiveControl;
  fExecuting = true;
  fEnabledControls.clear();
  // All states are recorded before the first control is disabled, so side effects of disabling do
  // not get into the record.
  ForEachDescendant([this](TTransControl* control) {
    fEnabledControls.emplace_back(control, control->Enabled());
  });
  for (auto& [control, enabled] : fEnabledControls)
    if (control)
      control->SetEnabled(false);
}

void TdlgBaseTransaction::EndTransaction() {
  if (fTransactionCount == 0)
    throw Exception(QStringLiteral("EndTransaction without BeginTransaction"));
  --fTransactionCount;
  if (fTransactionCount != 0)
    return;
  // Successors not yet taken are dropped with the outermost bracket, so a chain must send its next
  // transaction before closing it.
  ClearPending();
  for (auto& [control, enabled] : fEnabledControls)
    if (control)
      control->SetEnabled(enabled);
  // The recorded states are put back as they were, replacing what was set during execution. Focus
  // returns only after that, since a disabled control may refuse it.
  fEnabledControls.clear();
  fExecuting = false;
  if (fSavedActiveControl && fSavedActiveControl->CanFocus())
    SetActiveControl(fSavedActiveControl);
}

void TdlgBaseTransaction::FinishTransaction(bool success) {
  // The bracket must end first: it puts back the enabled state of OK, and SetModalResult then
  // disables it for good. In the opposite order OK would come back to life on a finished dialog.
  EndTransaction();
  if (success && CloseOnSuccess)
    SetModalResult(mrOk);
}

// ---- helpers ----------------------------------------------------------------------------

QString TdlgBaseTransaction::Tr(const QString& key, const QString& defaultText) {
  return Translator().Translate(u"Consts", key, defaultText);
}

// Handlers are tried in order, so the silent one for EAbort has to stay ahead of the general ones.
// Exceptions of types not named here pass through.
void TdlgBaseTransaction::Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (const EAbort&) {
  } catch (const Exception& error) {
    TaskMessageDlg(error.Message(), zoError, {mrOk}, error.HelpContext());
  } catch (const std::exception& error) {
    TaskMessageDlg(QString::fromUtf8(error.what()), zoError, {mrOk});
  }
}

void DisplayNumberParam(TTransNumberEdit* edit, const Variant& value, bool zeroAsEmpty) {
  if (!edit)
    return;
  const bool zero = zeroAsEmpty && !VarIsEmptyOrNull(value) && VarToStr(value) == u"0";
  // Null and empty values clear the edit, as does "0" when zeroAsEmpty is set. Fixed values are
  // passed on as fixed, so their decimals do not take a detour through a double.
  if (zero || VarIsEmptyOrNull(value))
    edit->Clear();
  else if (VarIsFixed(value))
    edit->SetFixedValue(VarToFixed(value));
  else if (value.VarType() == varSingle || value.VarType() == varDouble)
    edit->SetFloatValue(value.AsDouble());
  else
    edit->SetText(VarToStr(value));
}

void DisplayFloatParam(TTransNumberEdit* edit, const Variant& value, double defaultValue) {
  if (!edit)
    return;
  if (!VarIsEmptyOrNull(value))
    edit->SetFloatValue(value.AsDouble());
  else if (defaultValue >= 0)
    edit->SetFloatValue(defaultValue);
  edit->FireChange();
}

void CheckPriceStep(TTransNumberEdit* edit, bool adjust, bool away) {
  if (!edit || !edit->Valid() || edit->Increment == TFixed())
    return;
  // A negative Precision means the scale of the value itself. Value and step are brought to the
  // same number of decimals so that their integers can be compared directly.
  const int precision =
      std::clamp(edit->Precision < 0 ? edit->FixedValue().Scale : edit->Precision, 0, 15);
  const TFixed value = RescaleFixed(edit->FixedValue(), int16_t(precision), rmHalfUp);
  const TFixed step = RescaleFixed(edit->Increment, int16_t(precision), rmHalfUp);
  // A step finer than the precision can round to zero; the price is then left alone, which also
  // avoids a division by zero.
  if (step.Value == 0 || value.Value % step.Value == 0)
    return;
  if (!adjust) {
    edit->Clear();
    return;
  }
  // With price 10.07, step 0.05 and two decimals, 1007 / 5 gives 201 units and the price becomes
  // 10.05; with `away` it is 202 units and 10.10. For -10.07 the results are -10.05 and -10.10,
  // since the extra unit follows the sign.
  int64_t units = value.Value / step.Value; // toward zero
  if (away)
    units += value.Value < 0 ? -1 : 1;
  edit->SetFixedValue(TFixed(units * step.Value, int16_t(precision)));
}

void SetGroupChoice(TTransGroupBox* group, const QString& letters, const Variant& param,
                    int defaultIndex) {
  if (!group)
    return;
  const std::vector<TTransRadioButton*> buttons = group->Buttons();
  const QString text = VarIsEmptyOrNull(param) ? QString() : VarToStr(param);
  // The first character of `letters` belongs to no button, so two buttons need three characters.
  // The count is checked only when there is a value to look up.
  if (!text.isEmpty() && letters.size() - 1 != qsizetype(buttons.size()))
    throw Exception(
        Format(QStringLiteral("Choice number mismatch for groupbox control %s"), group->Name()));
  int index = defaultIndex;
  if (!text.isEmpty()) {
    // The search starts behind that first character and uses only the first letter of the value:
    // found at position 2, it selects button 1. An unknown letter leaves the default.
    const qsizetype at = letters.indexOf(text.front(), 1);
    if (at >= 1)
      index = int(at) - 1;
  }
  group->SetItemIndex(index);
}

int GroupChoice(TTransGroupBox* group) {
  if (!group)
    return 0;
  const std::vector<TTransRadioButton*> buttons = group->Buttons();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i]->Enabled())
      return int(i);
  return 0;
}

int GroupChoiceOrNone(TTransGroupBox* group) {
  // A missing group gives -1, because 0 would mean its first button.
  return group ? group->ItemIndex() : -1;
}
