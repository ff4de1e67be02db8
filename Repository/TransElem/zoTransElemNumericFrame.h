#pragma once
// TfrmTransElemNumeric: the element frame that carries a bare number in the parameter named
// by ValueParamName, next to a Description text. The value goes out in the edit's number
// format: an integer, an exact decimal or a floating value. A zero may be shown as empty
// (LoadZeroAsNull), a zero entry may count as no value (SaveZeroAsNull), and no value may be
// sent as the integer 0 (SaveNullAsZero); RequireValue decides what OK needs.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransLabel;
class TTransNumberEdit;

// The number format of the frame's edit.
enum TNumberEditFormat { nefInteger, nefFixed, nefFloat };

class TfrmTransElemNumeric : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemNumeric(TTransControl* parent = nullptr,
                                const QString& name = QStringLiteral("frmNumeric"));

  TTransLabel* Description() const { return fDescription; }
  TTransNumberEdit* Numeric() const { return fNumeric; }

  QString ValueParamName;
  bool LoadZeroAsNull = false;
  bool SaveZeroAsNull = false;
  bool SaveNullAsZero = false;
  TNumberEditFormat Format = nefFixed;

  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  bool InputAccepted() override;

 private:
  Variant EditValue() const;

  TTransLabel* fDescription;
  TTransNumberEdit* fNumeric;
};
