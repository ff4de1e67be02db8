#pragma once
// TfrmTransElemTime: the element frame that carries a time of day in the parameter named by
// ParamName, a date-time value on the exchange's clock with its milliseconds dropped. With
// the check-box caption (tlsCheck) the value is optional: it is sent only while the box is
// checked, and checking takes the next whole minute of the exchange's clock when
// SystemTimeByDefault is on, else 00:00:00; unchecking resets the time to 00:00:00. With a
// plain label (tlsLabel) the edit is always enabled and the value is sent whenever it is not
// 00:00:00. Displaying parameters never changes the time through the box's handler.
//
// TTransTimeEdit is the time edit's model: a time of day shown as "hh:nn:ss".

#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Platform/Rtl/DateTime.h"

class TTransCheckBox;
class TTransLabel;

class TTransTimeEdit : public TTransEdit {
  Q_OBJECT

 public:
  explicit TTransTimeEdit(TTransControl* parent = nullptr, const QString& name = {});
  // The date part and the time of day the edit holds.
  TDateTime DateTime() const { return fValue; }
  // The time of day alone.
  TDateTime Time() const { return TimeOf(fValue); }
  // Keeps the edit's date and puts the time of day of `value`.
  void SetTime(TDateTime value);
  // Keeps the time of day and puts the whole days of `value`.
  void SetDate(TDateTime value);
  // A text that is no time of day leaves the value as it was.
  void SetText(const QString& value) override;

 private:
  void Show();
  TDateTime fValue;
};

enum TTimeLabelStyle { tlsCheck, tlsLabel };

class TfrmTransElemTime : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemTime(TTransControl* parent = nullptr,
                             const QString& name = QStringLiteral("frmTime"));

  TTransCheckBox* Check() const { return fCheck; }
  TTransTimeEdit* dtTime() const { return fTime; }
  TTransLabel* TimeLabel() const { return fTimeLabel; }

  QString ParamName;
  // Checking the box fills in the next whole minute of the exchange's clock.
  bool SystemTimeByDefault = false;
  TTimeLabelStyle TimeLabelStyle = tlsCheck;

  void InitializeControls() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;

  // The edit's value in the frame's value form, and its inverse.
  virtual Variant GetValue() const;
  virtual void SetValue(const Variant& value);

 protected:
  void CheckClick();

 private:
  TTransCheckBox* fCheck;
  TTransTimeEdit* fTime;
  TTransLabel* fTimeLabel;
  bool fInitializing = false;
};
