#pragma once
// TfrmTransElemHidden: the hidden part of an iceberg order, written as HIDDEN (a 64-bit
// integer; 0 and not shown when empty). Under the edit a line shows the order's total
// quantity (visible plus hidden) and, with a security, its amount in securities or money.
// Hidden quantities need a board whose order methods are 0 or have bit 17; an order entered
// by value in an order-value frame that excludes a quantity disables the frame.
//
// UpdateOrderBalance rewrites an existing order's quantities before a change dialog opens,
// so that it shows the remaining visible and hidden parts.

#include "Core/TransDialogs/zoBaseTransElem.h"

#include <QString>

class IUlsoManager;
class TTransLabel;
class TTransNumberEdit;
class TfrmTransElemOrderValue;
class TfrmTransElemQtyBase;

class TfrmTransElemHidden : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemHidden(TTransControl* parent = nullptr,
                               const QString& name = QStringLiteral("frmHidden"));

  TTransLabel* HiddenLabel() const { return fHiddenLabel; }
  TTransNumberEdit* EdHidden() const { return fEdHidden; }
  TTransLabel* Total() const { return fTotal; }
  // The total line's hint: the full text when the shown one differs.
  const QString& TotalToolTip() const { return fTotalToolTip; }
  TfrmTransElemQtyBase* QtyFrame() const { return fQtyFrame; }
  void SetQtyFrame(TfrmTransElemQtyBase* frame) { fQtyFrame = frame; }
  QString SecsCaption = QStringLiteral("Secs");
  QString MoneyCaption = QStringLiteral("Value");
  // The hidden label is bold while the edit holds a hidden quantity.
  bool HiddenBold() const { return fHiddenBold; }

  void InitializeColors() override;
  void UpdateControlsState() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  void InitializeControls() override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  void BoardChanged(TRvsRecord* board) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;

  // The order's BALANCE and QUANTITY into the visible QUANTITY and the HIDDEN rest, for a
  // board (SECBOARD, its first order-method word from `manager`, the dialogs' facade when
  // null) with bit 0 or 1 and without bit 20; not for an order entered by value
  // (VALUEENTRYTYPE "V"). No hidden rest removes HIDDEN.
  static void UpdateOrderBalance(TRvsParams* params, IUlsoManager* manager = nullptr);
  // The same with the board's order methods given.
  static void UpdateOrderBalance(TRvsParams* params, uint32_t orderMethods);

  void UpdateTotal();
  bool ValueEntryBlocksHidden() const;

 private:
  void EdHiddenChange();

  TTransLabel* fHiddenLabel;
  TTransNumberEdit* fEdHidden;
  TTransLabel* fTotal;
  TfrmTransElemQtyBase* fQtyFrame = nullptr;
  TfrmTransElemOrderValue* fOrderValueFrame = nullptr;
  QString fTotalPrompt;
  bool fTotalVisible = true;
  QString fTotalToolTip;
  bool fHiddenBold = false;
};
