#pragma once
// TfrmBaseTransaction: the base of every frame of a transaction dialog, one frame per field
// or group of fields. The dialog walks its frames with numbered actions (TdlgBaseTransaction
// ::ForEachFrame) and each action reaches one of the virtual operations below; a frame tells
// the dialog of its own changes through FrameChanged. The frame is a control model: the
// dialog's view lays the frames of a container out one below the other, so that a frame
// that hides itself or shrinks pulls the rest up and the spacing keeps the gap between them.

#include "Core/TransDialogs/zoTransControls.h"
#include "Core/TransDialogs/zoTransTypes.h"

class TRvsParams;
class TdlgBaseTransaction;

class TfrmBaseTransaction : public TTransPanel {
  Q_OBJECT

 public:
  explicit TfrmBaseTransaction(TTransControl* parent = nullptr, const QString& name = {});

  TRequireValue RequireValue = rvAny;
  bool FrameEnabled() const { return fFrameEnabled; }
  // A new value is stored and UpdateControlsState runs.
  void SetFrameEnabled(bool value);
  // Disabled controls are shown empty.
  bool ClearDisabled() const { return fClearDisabled; }
  void SetClearDisabled(bool value);
  // The frame's actions take part in the action updates of its dialog (attached by
  // InitializeControls, detached by FinalizeControls).
  bool IsActionClient = false;

  // The dialog the frame lies on: the first parent that is a transaction dialog. Raises
  // "Transaction Element frame (%s: %s) is only allowed on TdlgBaseTransaction class
  // descendants" without one.
  TdlgBaseTransaction* Dialog() const;
  // The frame has become `delta` units shorter: its height hint shrinks and the layout pulls
  // the controls below it up. Nothing goes beyond `stopAt` (none: the dialog).
  void ResizeAndAdjustRest(int delta, TTransControl* stopAt = nullptr);
  // The frame leaves the layout; the controls below move up into its place.
  void HideAndAdjustRest();
  // The height the view gives the frame; 0: its content's.
  int HeightHint() const { return fHeightHint; }
  void SetHeightHint(int value);

  // Unless the dialog is executing, the same state goes to every control inside the frame,
  // except read-only edits.
  void SetEnabled(bool value) override;
  TfrmBaseTransaction* AsFrame() override { return this; }

  // Called by InitializeControls and SettingsChanged: colours and display options.
  virtual void InitializeColors() {}
  // FrameEnabled or ClearDisabled changed.
  virtual void UpdateControlsState() {}
  // The control whose height follows the frame's (the parent).
  virtual TTransControl* LayoutContainer() const { return ParentControl(); }
  // Action 12.
  virtual void BeforeDisplayParams() {}
  // Action 4.
  virtual void DisplayParams(TRvsParams* params) { (void)params; }
  // Action 6.
  virtual void AfterDisplayParams() {}
  // Action 2.
  virtual void FinalizeControls();
  // Action 3.
  virtual void GatherParams(TRvsParams* params) { (void)params; }
  // Action 1.
  virtual void InitializeControls();
  // Action 5: `sender` changed `control`.
  virtual void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
    (void)sender;
    (void)control;
  }
  // Action 10.
  virtual void SettingsChanged() { InitializeColors(); }
  // Action 11.
  virtual void SetupFocus() {}
  // Action 7: the frame's input is complete enough for OK.
  virtual bool InputAccepted() { return true; }
  // Action 8: false stops the OK road (the frame has told the user why).
  virtual bool Validate(TRvsParams* params) {
    (void)params;
    return true;
  }
  // Action 9: false cancels the dialog's first show.
  virtual bool CanShow() { return true; }

 protected:
  // Tells the dialog that `control` of this frame changed.
  void NotifyDialog(TTransControl* control);

 private:
  bool fFrameEnabled = true;
  bool fClearDisabled = true;
  int fHeightHint = 0;
};
