#pragma once
// TfrmTransElemCcpTradeType: the liability trade type of an order or deal (CCPTRADETYPE),
// chosen from the store's CCPTRADETYPES, else from the enumeration ENUM_CCPTRADETYPE (key ID,
// text TEXT). A dialog whose transaction has no CCPTRADETYPE gets an empty, disabled list
// and sends none.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TRvsTable;
class TRvsView;
class TTransLabel;
class TTransLookupCombo;

class TfrmTransElemCcpTradeType : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemCcpTradeType(TTransControl* parent = nullptr,
                                     const QString& name = QStringLiteral("frmCcpTradeType"));
  ~TfrmTransElemCcpTradeType() override;

  QString ParamName = QStringLiteral("CCPTRADETYPE");
  TTransLabel* Text() const { return fText; }
  TTransLookupCombo* lcList() const { return fLcList; }
  // The dialog's transaction has the field.
  bool Supported() const;

  void InitializeControls() override;
  void FinalizeControls() override;
  void UpdateControlsState() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;

 private:
  TTransLabel* fText;
  TTransLookupCombo* fLcList;
  TRvsView* fView = nullptr;
};
