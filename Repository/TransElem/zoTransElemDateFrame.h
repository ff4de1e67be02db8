#pragma once
// TfrmTransElemDate: the element frame that carries a date, the whole days of its edit, in
// the parameter named by ParamName. The default is the exchange's current date (today when
// the exchange's clock is not known). With the check-box caption (dlsCheck) the date is sent
// only while the box is checked; with a plain label (dlsLabel) it is always sent. A hidden
// frame sends nothing.
//
// TTransDateEdit is the date edit's model: a date shown as "dd.mm.yyyy".

#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Platform/Rtl/DateTime.h"

class TTransCheckBox;
class TTransLabel;

class TTransDateEdit : public TTransEdit {
  Q_OBJECT

 public:
  explicit TTransDateEdit(TTransControl* parent = nullptr, const QString& name = {});
  TDateTime Date() const { return fValue; }
  // The whole days of `value`.
  void SetDate(TDateTime value);
  // A text that is no date leaves the value as it was.
  void SetText(const QString& value) override;

 private:
  void Show();
  TDateTime fValue;
};

enum TDateLabelStyle { dlsCheck, dlsLabel };

class TfrmTransElemDate : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemDate(TTransControl* parent = nullptr,
                             const QString& name = QStringLiteral("frmDate"));

  TTransCheckBox* Check() const { return fCheck; }
  TTransDateEdit* dtDate() const { return fDate; }
  TTransLabel* DateLabel() const { return fDateLabel; }

  QString ParamName;
  TDateLabelStyle DateLabelStyle = dlsCheck;

  void InitializeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;

  // The whole days of the edit, and its inverse.
  virtual Variant GetValue() const;
  virtual void SetValue(const Variant& value);

 private:
  TTransCheckBox* fCheck;
  TTransDateEdit* fDate;
  TTransLabel* fDateLabel;
};
