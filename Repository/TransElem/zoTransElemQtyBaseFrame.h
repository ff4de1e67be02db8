#pragma once
// TfrmTransElemQtyBase: the element frame of an order's quantity, a whole number of lots,
// written as QUANTITY (a 64-bit integer). The quantity is checked by the local rules as
// lots ("QTY") and as units ("AMOUNT", lots x lot size, exact), the hidden part of an
// iceberg order included. In accept and amend modes it is locked unless the board's order
// methods allow the change; an order value that excludes a quantity disables it.
// An empty edit that shows a suggested quantity (its prompt) is validated by that.

#include "Core/TransDialogs/zoBaseTransElem.h"

#include <QString>

class TTransLabel;
class TTransNumberEdit;
class TfrmTransElemHidden;
class TfrmTransElemOrderValue;

enum TQtyValidationMode : uint8_t { valAsQty, valAsAmount };

class TfrmTransElemQtyBase : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemQtyBase(TTransControl* parent = nullptr,
                                const QString& name = QStringLiteral("frmQty"));

  QString ValueParamName = QStringLiteral("QUANTITY");
  QString ValidationNameQty = QStringLiteral("QTY");
  QString ValidationNameAmount = QStringLiteral("AMOUNT");
  TQtyValidationMode QtyValidationMode = valAsQty;
  // The quantity stays editable in amend mode.
  bool QtyCanAmend = false;

  TTransLabel* QtyLabel() const { return fQtyLabel; }
  TTransNumberEdit* EdQty() const { return fEdQty; }
  TfrmTransElemHidden* HiddenFrame() const { return fHiddenFrame; }

  void InitializeColors() override;
  void InitializeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void AfterDisplayParams() override;
  void GatherParams(TRvsParams* params) override;
  void UpdateControlsState() override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  void SetupFocus() override;
  bool InputAccepted() override;
  bool Validate(TRvsParams* params) override;
  void BoardChanged(TRvsRecord* board) override;

  // The quantity does not apply (the frame is then disabled).
  bool QtyOverridden() const;
  // The lot of `security`: in a futures or commodity market the face value of its type
  // (FOSECTYPES), else its lot size; for a bond-like instrument (INSTRTYPE B, C, F, W) the
  // quantity is money: `units` the face unit's text and `faceValue` the face value.
  void GetSecurityProps(TRvsRecord* security, bool& inTypeFace, bool& inMoney, TFixed& lotSize,
                        TFixed& faceValue, QString& units) const;
  // The lots the edit stands for: its value, else its prompt read as a whole number; false
  // when neither holds one.
  bool EnteredLots(int64_t& lots) const;

 protected:
  TTransLabel* fQtyLabel;
  TTransNumberEdit* fEdQty;
  TfrmTransElemOrderValue* fOrderValueFrame = nullptr;
  TfrmTransElemHidden* fHiddenFrame = nullptr;
};
