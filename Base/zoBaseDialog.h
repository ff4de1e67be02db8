#pragma once
// TdlgBase: the base of the terminal's dialogs. A dialog opens over the active modal
// dialog or the main window (its popup parent), translates itself on its first show and,
// when it keeps its position, opens where the last one of its kind was closed (cascaded
// beside an open copy) and stores its place on closing (zoDialogPositions.h).
//
// ShowModal() runs the dialog's own loop (exec) and answers its TModalResult: Enter
// presses the default button, Esc closes with mrCancel.

#include "Base/TaskDialogs.h"
#include "libraries/TarvoControls/Source/TarvoPlacement.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class TXmlNode;

enum TFormBorderStyle : uint8_t { bsSingle, bsSizeable };

class TdlgBase : public QDialog {
  Q_OBJECT

 public:
  // Without a popup parent: the active modal dialog, else the main window.
  explicit TdlgBase(QWidget* popupParent = nullptr);
  ~TdlgBase() override;

  QWidget* PopupParent() const { return parentWidget(); }
  void SetPopupParent(QWidget* popupParent);

  TFormPosition Position = poMainFormCenter;
  // A single border keeps the size the dialog has when first shown.
  TFormBorderStyle BorderStyle = bsSingle;
  int32_t HelpContext = 0;

  // Translates the form's texts; the first showing does it for a form that has not done it
  // itself.
  virtual void Localize();
  virtual bool KeepsPosition() const { return false; }
  // The kind's name in the position store: the class name.
  virtual QString GetSettingsName() const;
  virtual bool CanWorkOffline() const { return false; }

  TModalResult ShowModal();
  // Closes the dialog with `result`.
  void SetModalResult(TModalResult result) { done(result); }
  TModalResult ModalResult() const { return TModalResult(result()); }

  // Checks the index-th radio button of the group (with `onlyEnabled`, the next enabled
  // one at or after it), else the group's last enabled one; the checked one takes the
  // focus when the focus was in the group.
  void SetRadioGroupItemIndex(QGroupBox* group, int index, bool onlyEnabled);

  // Every dialog of the program, open or not, in creation order.
  static const std::vector<TdlgBase*>& Dialogs();

  void accept() override { done(mrOk); }
  void reject() override { done(mrCancel); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  friend void SaveOpenDialogs(TXmlNode element);
  bool RestorePosition();
  void SavePosition();

  TFormPosition fInitialPosition = poDesigned;
  bool fRestored = false;
  bool fLocalized = false;
};

// The position store becomes the child "Dialogs" of `element` (none without one).
void LoadDialogsSettings(const TXmlNode& element);
// Stores the place of every visible dialog that keeps it, then puts the store into
// `element` as its child "Dialogs".
void SaveOpenDialogs(TXmlNode element);
// The dialog's "Dialog" element of the store; with `create` made when missing.
TXmlNode DialogSettingsNode(const TdlgBase& dialog, bool create);
