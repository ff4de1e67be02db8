#pragma once
// TfrmTransElemQtyA: the quantity frame with six quick buttons (1, 10, 50, 100, 500, 1K
// lots) that fill the quantity editor the focus was in last: the visible quantity or a
// registered one (the hidden part of an iceberg order); after the focus went elsewhere,
// the visible quantity. The focus is followed through the dialog's active control. The
// keyboard's shift state plays no part (no caption carries "+", no click multiplies). The
// captions are centred by the buttons' windows themselves.

#include "Repository/TransElem/zoTransElemQtyBaseAFrame.h"

#include <array>
#include <vector>

class TTransButton;

class TfrmTransElemQtyA : public TfrmTransElemQtyBaseA {
  Q_OBJECT

 public:
  explicit TfrmTransElemQtyA(TTransControl* parent = nullptr,
                             const QString& name = QStringLiteral("frmQty"));

  TTransButton* Button(int index) const { return fButtons.at(size_t(index)); }
  // The editor the buttons fill next (null: the visible quantity).
  TTransNumberEdit* Current() const { return fCurrent; }
  const std::vector<TTransNumberEdit*>& Editors() const { return fEditors; }
  // The buttons may also fill `edit`.
  void RegisterEditor(TTransNumberEdit* edit);

  // The lots of button `index` (0..5): 1, 10, 50, 100, 500, 1000; `forClick` false for the
  // caption. `postfix` and `allowed` are left as given.
  static int64_t DefaultButtonLots(TRvsRecord* security, int index, bool forClick, QString& postfix,
                                   bool& allowed);
  // The caption: the lots with thousands as "K", "M", "B" (at most three times), then the
  // postfix; empty and not allowed for no lots.
  static QString FormatButtonCaption(TRvsRecord* security, int index, bool& allowed);
  static int64_t GetButtonLots(TRvsRecord* security, int index);
  // The caption of `lots` with its postfix: thousands as "K", "M", "B" (at most three times).
  static QString FormatLots(int64_t lots, const QString& postfix);

  void InitializeControls() override;
  void FinalizeControls() override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;
  void UpdateLotInfo(TRvsRecord* security) override;
  void UpdateQtyButtons();
  void QtyButtonClick(TTransButton* button);
  // The dialog's active control changed.
  void FocusChanged(TTransControl* focused);

 protected:
  // The caption and the lots of this frame's button `index`: the class's presets here; an
  // edition's frame gives its own.
  virtual QString ButtonCaption(TRvsRecord* security, int index, bool& allowed) const {
    return FormatButtonCaption(security, index, allowed);
  }
  virtual int64_t ButtonLots(TRvsRecord* security, int index) const {
    return GetButtonLots(security, index);
  }

 private:
  std::array<TTransButton*, 6> fButtons{};
  std::array<bool, 6> fAllowed{};
  std::vector<TTransNumberEdit*> fEditors;
  TTransNumberEdit* fCurrent = nullptr;
  QMetaObject::Connection fFocusConnection;
};
