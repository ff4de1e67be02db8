#pragma once
// TdlgBaseTransaction: the model of every dialog that enters a transaction. It creates or
// reuses dialog instances (up to five non-modal ones of a class), walks its frames with
// numbered actions to initialise them, show parameters, gather and validate the input, asks
// for confirmation, runs the transaction inside a begin/end bracket that disables the
// dialog's controls, sends several transactions one after another and closes or stays after
// execution. The sending itself and the reply belong to the trading-engine dialog
// (TdlgBaseKQ); the base sends nothing.
//
// The model owns its control tree (Ok and Cancel among it) and its view (ITransDialogView):
// the window over TdlgBase that the widget layer installs with SetTransDialogViewFactory;
// without one the dialog runs headless. A dialog shown non-modally frees itself when it
// closes; one shown modally (or refused) is freed by whoever created it.

#include "Core/MainForm/zoBaseMainFormServices.h"
#include "Core/MainForm/zoTransactionDialogClass.h"
#include "Core/TransDialogs/zoBaseTransFrame.h"
#include "Core/TransDialogs/zoTransControls.h"
#include "Core/TransDialogs/zoTransTypes.h"
#include "Platform/Rtl/Input.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class TRvsParams;
class TRvsStore;
class TTransNumberEdit;
class TTransGroupBox;
class TdlgBaseTransaction;

// The window of a dialog model. The model tells it what to do; the view tells the model of
// the user's input through the control models and of its own closing through FormClosed.
class ITransDialogView {
 public:
  virtual ~ITransDialogView() = default;
  // Shows the window modally and returns once the model's ModalResult is set.
  virtual int RunModal() = 0;
  virtual void ShowNonModal() = 0;
  virtual bool IsVisible() const = 0;
  // Hides the window (a modal one leaves its loop).
  virtual void HideView() = 0;
  virtual void BringToFront() = 0;
  virtual void FocusControl(TTransControl* control) = 0;
  // A modal form other than this dialog is active.
  virtual bool OtherModalActive() const = 0;
  // The window's opacity, 0..255.
  virtual void SetOpacity(int value) { (void)value; }
  // The window the dialog's questions are shown over (null: none).
  virtual QObject* Window() { return nullptr; }
  virtual void Repaint() {}
};

using TTransDialogViewFactory =
    std::function<std::unique_ptr<ITransDialogView>(TdlgBaseTransaction& dialog)>;
// Installs the factory of the dialogs' windows and returns the one it replaces; an empty one
// restores the headless view.
TTransDialogViewFactory SetTransDialogViewFactory(TTransDialogViewFactory factory);

// Told by a dialog whose owner implements it (the program itself has no implementation).
class ITransactionDialogHost {
 public:
  virtual ~ITransactionDialogHost() = default;
  virtual void DialogCreated(TdlgBaseTransaction* dialog) = 0;
  virtual void DialogFormCreated(TdlgBaseTransaction* dialog) = 0;
  virtual void DialogDisplayParams(TdlgBaseTransaction* dialog, TRvsParams* params) = 0;
  virtual void DialogParamsDisplayed(TdlgBaseTransaction* dialog) = 0;
  virtual void DialogParamsGathered(TdlgBaseTransaction* dialog, TRvsParams* params) = 0;
};

// Frame-action codes of the frame walk.
enum TFrameAction : int {
  faInitializeControls = 1,
  faFinalizeControls = 2,
  faGatherParams = 3,
  faDisplayParams = 4,
  faFrameChanged = 5,
  faAfterDisplayParams = 6,
  faInputAccepted = 7,
  faValidate = 8,
  faCanShow = 9,
  faSettingsChanged = 10,
  faSetupFocus = 11,
  faBeforeDisplayParams = 12,
  // Trading-engine dialogs.
  faSecurityChanged = 21,
  faValueSetChanged = 22,
  faBoardChanged = 23,
  faSecurityModified = 24,
  faBuySellChanged = 25,
};

// Bits of ClassOptions.
enum TTransClassOption : uint32_t {
  tcoMultiInstance = 1u << 0,     // up to five open instances
  tcoBlendInactive = 1u << 1,     // inactive dialogs are blended
  tcoAsyncTransactions = 1u << 2, // a success is not reported
  tcoAlwaysConfirm = 1u << 3,     // every transaction is confirmed
};

// What a dialog class answers before an instance exists: the class functions. One object
// per class; a dialog class registers it (TTransactionDialogClass) and every instance
// refers to it.
class TTransDialogMeta {
 public:
  virtual ~TTransDialogMeta() = default;
  // The class's name ("TdlgOrder").
  virtual QString ClassName() const = 0;
  // Makes an instance (not yet created as a form).
  virtual TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                           TRvsMarketType market) const = 0;
  // True unless the profile's ModalDialogs is off, the mode is dmEnter and the class is
  // among the non-modal ones.
  virtual bool IsModal(TDialogMode mode) const;
  virtual bool MultiInstance() const { return true; }
  virtual uint32_t ClassOptions() const { return 0; }
  virtual bool IsSameDialog(const TdlgBaseTransaction* dialog, TDialogMode mode,
                            TRvsMarketType market) const;
  // The confirmation's verb for a mode ("enter", "change", ...; nothing for dmPacket).
  virtual QString ConfirmAction(TDialogMode mode) const;
  virtual QString ConfirmPrompt() const { return {}; }
  virtual QString DefaultTransName() const { return {}; }
  // May rename the transaction or change the parameters before it goes. BeforeExecuteEx calls
  // BeforeExecute.
  virtual void BeforeExecute(QString& transName, TRvsParams* params) const {
    (void)transName;
    (void)params;
  }
  virtual void BeforeExecuteEx(QString& transName, TRvsParams* params, TDialogMode mode) const {
    (void)mode;
    BeforeExecute(transName, params);
  }
};

// The classes that may open non-modally.
void RegisterNonModalDialogs(const QStringList& classNames);
bool IsNonModalDialog(const QString& className);

class TdlgBaseTransaction : public TTransControl,
                            public ISettingsObserver,
                            public IOpenTransactionDialog {
  Q_OBJECT

 public:
  // Looks for an open instance of the class (non-modal modes only) and returns it, else
  // makes a new one and creates its form. The caller shows it (ShowModal).
  static TdlgBaseTransaction* Create(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                                     TDialogMode mode, TRvsMarketType market = mktAnything);
  // Every dialog model alive, in the order they were made (the screen's order).
  static const std::vector<TdlgBaseTransaction*>& Dialogs();

  TdlgBaseTransaction(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                      TDialogMode mode, TRvsMarketType market);
  ~TdlgBaseTransaction() override;

  const TTransDialogMeta& Meta() const { return fMeta; }
  QObject* Owner() const { return fOwner; }
  ITransDialogView* View() const { return fView.get(); }
  // The form's creation: the view, host method 2, frame action 1 on every frame. A class
  // builds its controls in BuildForm, which runs first.
  void CreateForm();

  TTransButton* Ok() const { return fOk; }
  TTransButton* Cancel() const { return fCancel; }
  // The button that Escape presses (Cancel unless a dialog names another).
  virtual TTransButton* CancelButton() const { return fCancel; }
  // Keys the dialog handles before its controls and the actions see them (Ctrl+Tab); true
  // when it took the key.
  virtual bool DispatchDialogKey(const KeyInput& key) {
    (void)key;
    return false;
  }
  // The background of the dialog's client area, 32-bit ARGB; 0: the style's.
  uint32_t FillColor() const { return fFillColor; }
  void SetFillColor(uint32_t value);

  // --- properties
  TDialogMode Mode() const { return fMode; }
  void SetMode(TDialogMode value);
  virtual TRvsMarketType MarketType() const { return fMarketType; }
  TRvsStore* Store() const { return fStore; }
  bool CloseOnSuccess = true;
  bool ControlsInitialized() const { return fFormCreated; }
  int InstanceIndex() const { return fInstanceIndex; }
  void SetInstanceIndex(int value);
  bool SaveLastUsedParams = true;
  bool ShowSuccess() const { return fShowSuccess; }
  void SetShowSuccess(bool value) { fShowSuccess = value; }
  int ModalResult() const { return fModalResult; }
  // A non-zero value also disables Ok; a modal view leaves its loop.
  void SetModalResult(int value);
  bool Initializing() const { return fInitializing; }
  const TRvsParams* OriginalParams() const { return fCopyOfParams.get(); }
  // Keeps a copy; null frees it.
  void SetOriginalParams(const TRvsParams* value);
  virtual TConfirmFlags ConfirmFlags() const { return fConfirmFlags; }
  virtual void SetConfirmFlags(TConfirmFlags value) { fConfirmFlags = value; }
  QString ConfirmMessage;
  bool Executing() const { return fExecuting; }
  Variant OrdinalNumber;
  bool Repeating() const { return fRepeating; }
  void SetRepeating(bool value) { fRepeating = value; }
  const QString& TransactionName() const { return fTransactionName; }
  void SetTransactionName(const QString& value) { fTransactionName = value; }
  QString EditHint;
  // The label that shows the counterparty-edit hints (null: none).
  TTransLabel* HintControl = nullptr;
  TIterationOrder IterationOrder = ioCreate;
  // The window's caption; the view shows it.
  const QString& Caption() const { return TTransControl::Caption(); }
  void SetCaption(const QString& value) { TTransControl::SetCaption(value); }
  TTransControl* ActiveControl() const { return fActiveControl; }
  void SetActiveControl(TTransControl* control);
  // The view's focus moved to `control` (null: to none of the dialog's controls): the active
  // control follows without the view being told to focus it again.
  void ControlFocused(TTransControl* control);
  // The begin/end depth.
  int TransactionDepth() const { return fTransactionCount; }

  // IOpenTransactionDialog
  TRvsMarketType DialogMarket() const override { return MarketType(); }
  void SetDialogEnabled(bool enabled) override { SetEnabled(enabled); }

  // --- virtual operations
  virtual int InactiveOpacity() const { return 255; }
  uint32_t ClassOptions() const { return fMeta.ClassOptions(); }
  bool IsModal() const { return fMeta.IsModal(fMode); }
  // The class name.
  virtual QString DialogName() const;
  // ISettingsObserver
  void SettingsChanged() override;
  // The caption built from the instance number.
  virtual QString WindowMenuCaption() const;
  virtual void BeforeDisplayParams();
  virtual void AfterDisplayParams();
  virtual bool CanClose() const;
  virtual bool CheckCanShow();
  virtual void DisplayParams(TRvsParams* params);
  virtual void GatherParams(TRvsParams* params);
  virtual bool DoFrameAction(TfrmBaseTransaction* frame, int action, void* parameter);
  virtual bool InputAccepted();
  virtual bool ForEachFrame(TTransControl* container, int action, void* parameter);
  bool ForEachFrame(int action, void* parameter = nullptr) {
    return ForEachFrame(this, action, parameter);
  }
  virtual void SetupFocus();
  virtual bool AcceptsFrameAction(TfrmBaseTransaction* frame, int action) {
    (void)frame;
    (void)action;
    return true;
  }
  virtual bool ValidateParams(TRvsParams* params);
  virtual bool PreValidate(TRvsParams* params) {
    (void)params;
    return true;
  }
  // A frame changed one of its controls.
  virtual void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control);
  virtual bool Confirm(TRvsParams* params);
  // The confirmation step of the OK road: true to go on. The base asks nothing.
  virtual bool ShowConfirmation(const QString& question, const QString& transName,
                                TRvsParams* params, TConfirmFlags flags);
  // Called after the confirmation step let the transaction go (not when restoring).
  virtual void AfterConfirm(const QString& transName, TRvsParams* params) {
    (void)transName;
    (void)params;
  }
  // The instance's own preparation, which BeforeExecuteEx runs after the class's.
  virtual void BeforeExecute(QString& transName, TRvsParams* params) {
    (void)transName;
    (void)params;
  }
  void BeforeExecuteEx(QString& transName, TRvsParams* params, TDialogMode mode);
  virtual void DoExecute(const QString& transName, TRvsParams* params, bool moreToFollow) {
    (void)transName;
    (void)params;
    (void)moreToFollow;
  }
  // A sending that raised: the base raises it again (from the catch block).
  virtual void ExecuteFailed();
  virtual Variant ResultNumber(const TRvsParams* params) const {
    (void)params;
    return Variant::Null();
  }
  virtual void BeforeSend(const QString& transName, TRvsParams* params) {
    (void)transName;
    (void)params;
  }
  virtual QString PrepareAmend(TRvsParams* params) {
    (void)params;
    return {};
  }
  virtual QString PrepareCpEdit(TRvsParams* params) {
    (void)params;
    return {};
  }

  // --- operations
  // 15 when shown non-modally (the dialog then frees itself when it closes).
  int ShowModal();
  // Shows `params` through the frames (ignored while executing or without parameters).
  void RestoreParams(TRvsParams* params);
  virtual void OkClick();
  // Escape and Cancel: mrCancel unless executing.
  virtual void CancelClick();
  // The normal road of OK (every mode but dmCpEdit).
  virtual void ExecuteNormal();
  // Ends the dialog with `result` (a non-modal one closes at the next idle update).
  void CloseDialog(int result = 1);
  // Sends one transaction; false when validation or confirmation stopped it.
  bool Execute(const QString& transName, TRvsParams* params, bool showSuccess);
  bool MultiExecute(const QStringList& transNames, const std::vector<TRvsParams*>& params,
                    int confirmIndex, bool showSuccess);
  // A repeated transaction: no validation, no confirmation.
  bool ExecuteRestored(QString transName, TRvsParams* params);
  void BeginTransaction();
  void EndTransaction();
  // The reply's end of the bracket: EndTransaction, then mrOk on success when CloseOnSuccess.
  void FinishTransaction(bool success);
  // Idle update: Ok enabled exactly when InputAccepted; a finished non-modal dialog queues
  // its closing.
  virtual void UpdateActions();
  // The view closed (or is closing) the window: mrCancel when no result was set; a non-modal
  // dialog frees itself.
  void FormClosed();
  // A pending transaction of a multiple execution: its name and parameters; false when none
  // is left. Advances the pending index.
  bool TakePending(QString& transName, std::unique_ptr<TRvsParams>& params);
  bool HasPending() const { return fPendingIndex < int(fPendingParams.size()); }

  template <class T> T* FindFrame() const {
    T* found = nullptr;
    ForEachDescendant([&](TTransControl* c) {
      if (!found)
        found = dynamic_cast<T*>(c);
    });
    return found;
  }
  // Among the direct children of `control`, then of each parent in turn, else anywhere.
  template <class T> T* FindNearestFrame(TTransControl* control) const {
    for (TTransControl* c = control ? control : const_cast<TdlgBaseTransaction*>(this); c;
         c = c->ParentControl())
      for (TTransControl* child : c->Controls())
        if (T* found = dynamic_cast<T*>(child))
          return found;
    return FindFrame<T>();
  }

  // The translated text of `key` in the section "Consts".
  static QString Tr(const QString& key, const QString& defaultText);
  // Runs `step` and reports its exception through the dialog service (EAbort silently): the
  // guard of every slot, timer and queued call of a dialog.
  static void Guarded(const std::function<void()>& step);

 signals:
  void ModalResultChanged();
  // The active control changed (SetActiveControl, ControlFocused).
  void ActiveControlChanged();

 protected:
  // Builds the controls: the frames, then Ok and Cancel (the base adds those two).
  virtual void BuildForm();
  // Ok and Cancel exist, the view does not yet: the last touches to the designed form.
  virtual void FormCreate() {}
  // The caption without a trailing number, followed by ": " and the index above 0.
  void UpdateInstanceCaption();
  // Host of the dialog: its owner when it implements ITransactionDialogHost.
  ITransactionDialogHost* Host() const;
  // The last used parameters go to "params.xml" under DialogName, secrets left out.
  void SaveParams(const TRvsParams* params);
  virtual void ModeChanged() {}
  // The activation of an inactive dialog changed while blending is on.
  virtual void ActivityChanged() {}
  void SetRestoring(bool value) { fRestoring = value; }
  bool Restoring() const { return fRestoring; }

 private:
  void ExecuteCpEdit();
  void ClearPending();
  void NumberInstance();
  void RenumberOthers();
  void QueueClose();

  const TTransDialogMeta& fMeta;
  QPointer<QObject> fOwner;
  std::unique_ptr<ITransDialogView> fView;
  TTransButton* fOk = nullptr;
  TTransButton* fCancel = nullptr;
  TRvsMarketType fMarketType;
  TDialogMode fMode;
  TRvsStore* fStore;
  bool fFormCreated = false;
  int fShowCount = 0;
  bool fShowSuccess = false;
  int fInstanceIndex = 0;
  TTransControl* fChangedFrameControl = nullptr;
  std::unique_ptr<TRvsParams> fCopyOfParams;
  bool fInitializing = false;
  QPointer<TTransControl> fActiveControl;
  QPointer<TTransControl> fSavedActiveControl;
  TConfirmFlags fConfirmFlags;
  std::vector<std::pair<QPointer<TTransControl>, bool>> fEnabledControls;
  bool fExecuting = false;
  int fPendingIndex = 0;
  std::vector<std::unique_ptr<TRvsParams>> fPendingParams;
  QStringList fPendingTransNames;
  bool fRestoring = false;
  int fTransactionCount = 0;
  QString fTransactionName;
  bool fRepeating = false;
  int fModalResult = 0;
  bool fShownNonModal = false;
  bool fCloseQueued = false;
  bool fClosed = false;
  uint32_t fFillColor = 0;
};

// Frame helpers.
// With `zeroAsEmpty` a value whose text is "0" empties the edit; a decimal or a float sets the
// value, Empty and Null empty it, anything else sets the text.
void DisplayNumberParam(TTransNumberEdit* edit, const Variant& value, bool zeroAsEmpty);
// A value present sets it; otherwise a default of 0 or more; then the edit's change fires.
void DisplayFloatParam(TTransNumberEdit* edit, const Variant& value, double defaultValue);
// A valid value that is no multiple of the increment is emptied, or with `adjust` cut toward
// zero (with `away` one more increment away from zero).
void CheckPriceStep(TTransNumberEdit* edit, bool adjust, bool away);
// `letters` starts with a placeholder; radio button n stands for letter n+1. Raises
// "Choice number mismatch for groupbox control %s" when a value is given and the counts differ.
void SetGroupChoice(TTransGroupBox* group, const QString& letters, const Variant& param,
                    int defaultIndex);
// The index of the first enabled radio button, 0 when none.
int GroupChoice(TTransGroupBox* group);
// The checked radio button's index, -1 when none.
int GroupChoiceOrNone(TTransGroupBox* group);
