#pragma once
// Stand-ins for the controls that dialog parameters place: each remembers what it was told,
// and a test changes its value as a user would.

#include "Base/DialogParams.h"

#include <memory>
#include <vector>

namespace tt_test {

class FakeControl : public IDialogControl {
 public:
  explicit FakeControl(TDialogControlKind kind) : fKind(kind) {}
  TDialogControlKind Kind() const override { return fKind; }
  void SetBounds(const TRectF& bounds) override { Geometry = bounds; }
  TRectF Bounds() const override { return Geometry; }
  void SetVisible(bool visible) override { Visible = visible; }
  void SetEnabled(bool enabled) override { Enabled = enabled; }
  void SetReadOnly(bool readOnly) override { ReadOnly = readOnly; }
  QString Text() const override { return Value; }
  void SetText(const QString& text) override { Value = text; }
  bool Checked() const override { return IsChecked; }
  void SetChecked(bool checked) override { IsChecked = checked; }
  void SetWordWrap(bool wordWrap) override { WordWrap = wordWrap; }
  void SetMaxLength(int maxLength) override { MaxLength = maxLength; }
  void SelectAll() override { AllSelected = true; }
  void SetRows(const QStringList& rows, int columnCount,
               const std::vector<TDialogTextAlign>&) override {
    Rows = rows;
    Columns = columnCount;
  }

  TRectF Geometry;
  bool Visible = false;
  bool Enabled = true;
  bool ReadOnly = false;
  QString Value;
  bool IsChecked = false;
  bool WordWrap = false;
  int MaxLength = 0;
  bool AllSelected = false;
  QStringList Rows;
  int Columns = 0;

 private:
  TDialogControlKind fKind;
};

class FakeArea : public IDialogControlParent {
 public:
  explicit FakeArea(double width) : fWidth(width) {}
  double Width() const override { return fWidth; }
  IDialogControl* CreateControl(TDialogControlKind kind) override {
    fControls.push_back(std::make_unique<FakeControl>(kind));
    return fControls.back().get();
  }
  FakeControl& Control(int index) const { return *fControls.at(size_t(index)); }
  int Count() const { return int(fControls.size()); }

 private:
  double fWidth;
  std::vector<std::unique_ptr<FakeControl>> fControls;
};

} // namespace tt_test
