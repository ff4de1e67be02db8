#pragma once
// TGlobalFilter: a program-wide filter by one key value, applied at once to every table
// window linked to a relation master. One parameter, named after the master's field, is
// kept in step with a value list (the lookup combo) and an apply button, and every change of
// it is pushed into the master's filter in one change bracket.
//
// The value list works in one of two modes: single (the combo's current row gives the key
// value) or check-box (the checked rows give a value list). TCheckedValueList holds the
// check-box mode's rules: the text, and the change told only once the user stopped ticking
// for the change delay. GUI thread only.

#include "Platform/Rtl/Variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TMasterPeer;
class TRvsParam;
class TRvsParams;

// The combo as the filter reaches it.
class TGlobalFilterValueList {
 public:
  virtual ~TGlobalFilterValueList() = default;

  virtual bool CheckBoxMode() const = 0;
  // Single mode: the key value of the current row (Null without one).
  virtual Variant KeyValue() const = 0;
  virtual void SetKeyValue(const Variant& value) = 0;
  virtual bool HasCurrentRow() const = 0;
  // Check-box mode: the key values of the checked rows, and the rows checked anew by
  // locating each value in the list by its key field (values not in the list are dropped).
  virtual std::vector<Variant> CheckedValues() const = 0;
  virtual void SetCheckedValues(const std::vector<Variant>& values) = 0;
  // No value, no checked row.
  virtual void ClearValue() = 0;

  // The combo's events; the filter installs its handlers here.
  std::function<void()> OnChange;
  std::function<void()> OnDropDown;
  std::function<void()> OnCloseUp;
};

// The apply button (it stays pressed while the filter is on).
class TGlobalFilterButton {
 public:
  virtual ~TGlobalFilterButton() = default;
  virtual bool Down() const = 0;
  virtual void SetDown(bool value) = 0;
  virtual void SetEnabled(bool value) = 0;

  std::function<void()> OnClick;
};

class TGlobalFilter {
 public:
  // All three are needed, and the master must filter by exactly one field; both are
  // assertions. Installs the handlers and makes the disabled parameter.
  TGlobalFilter(TMasterPeer* master, TGlobalFilterValueList* valueList,
                TGlobalFilterButton* applyButton);
  // Takes the handlers away, clears the combo, releases the button and tells OnChange.
  virtual ~TGlobalFilter();
  TGlobalFilter(const TGlobalFilter&) = delete;
  TGlobalFilter& operator=(const TGlobalFilter&) = delete;

  // An empty value, or the value already applied, switches the filter off (so repeating
  // toggles); any other value is applied alone.
  void FilterBy(const Variant& value);

  TRvsParam* Filter() const { return fFilter; }
  TMasterPeer* Master() const { return fMaster; }
  TGlobalFilterValueList* ValueList() const { return fValueList; }

  // After every change, except while a widening runs.
  std::function<void()> OnChange;

 protected:
  // A widening: the parameter's value list is rebuilt by `fill` (frozen, with OnChange
  // held back), then the change runs once.
  void Widen(const std::function<void(TRvsParam&)>& fill);

 private:
  void ValueListChange();
  void ApplyButtonClick();
  void FilterChange();

  TMasterPeer* fMaster;
  TGlobalFilterValueList* fValueList;
  TGlobalFilterButton* fApplyButton;
  std::unique_ptr<TRvsParams> fOwner;
  TRvsParam* fFilter;
  bool fChanging = false;
  bool fInFilterChange = false;
};

// A one-shot timer the change delay runs on; tests drive their own.
class TDelayTimer {
 public:
  virtual ~TDelayTimer() = default;
  // (Re)starts the count of `ms` milliseconds.
  virtual void Start(int ms) = 0;
  virtual void Stop() = 0;
  std::function<void()> OnTimeout;
};
// The timer over QTimer.
std::unique_ptr<TDelayTimer> NewDelayTimer();

// The check-box mode of a lookup: rows with a key value and a text, the checked ones, the
// combo's text, and the change delay.
class TCheckedValueList : public TGlobalFilterValueList {
 public:
  static constexpr int kChangeDelayMs = 750;

  // `timer`: null for a QTimer.
  explicit TCheckedValueList(std::unique_ptr<TDelayTimer> timer = nullptr);
  ~TCheckedValueList() override;

  // The multi-selection text, with %d for the number of checked rows.
  QString MultiSelectText = QStringLiteral("< selected: %d >");

  struct TRow {
    Variant Key;
    QString Text;
    bool Checked = false;
  };
  void SetRows(std::vector<TRow> rows);
  const std::vector<TRow>& Rows() const { return fRows; }
  // The user ticks or clears a row: the change is told kChangeDelayMs after the last one.
  void SetChecked(int row, bool checked);
  // Empty without a checked row, the row's text with one, else the multi-selection text.
  const QString& Text() const { return fText; }

  bool CheckBoxMode() const override { return true; }
  Variant KeyValue() const override;
  void SetKeyValue(const Variant& value) override;
  bool HasCurrentRow() const override;
  std::vector<Variant> CheckedValues() const override;
  void SetCheckedValues(const std::vector<Variant>& values) override;
  void ClearValue() override;

 private:
  void RebuildText();

  std::vector<TRow> fRows;
  QString fText;
  std::unique_ptr<TDelayTimer> fTimer;
};
