#pragma once
// TfrmTransElemRmCheck: how the clearing checks the limits of an order or deal, RMCHECKFLAGS
// of one character: " " all checks, "U" not the single limit, "C" no limit checks at all. The
// form shows the check box "Do not check SL"; the three-way choice is there for forms that
// show it instead. A hidden frame gathers nothing. A changed order is always sent without the
// single-limit check ("U").

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransCheckBox;
class TTransComboBox;

class TfrmTransElemRmCheck : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemRmCheck(TTransControl* parent = nullptr,
                                const QString& name = QStringLiteral("frmRmCheck"));

  QString ParamName = QStringLiteral("RMCHECKFLAGS");
  // The check box's text in the clearing/trading member segregation scheme.
  QString UKUTCaption =
      QStringLiteral("Do not check Single Limit in clearing/trading member segregation scheme");
  TTransCheckBox* RmCheckFlag() const { return fRmCheckFlag; }
  TTransComboBox* RmCheckOptions() const { return fRmCheckOptions; }

  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;

 private:
  TTransCheckBox* fRmCheckFlag;
  TTransComboBox* fRmCheckOptions;
};
