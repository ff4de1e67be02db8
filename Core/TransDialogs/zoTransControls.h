#pragma once
// The control models of the transaction dialogs: the tree of panels, frames and input
// controls that a dialog model owns. Each model holds its control's state (enabled, visible,
// text, choice) and tells of a change through Changed; the dialog's view binds one widget to
// each model and writes the user's input back through the same setters. A control owns its
// children; they stay in creation order, the order of the dialog's default frame walk.

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class TfrmBaseTransaction;

class TTransControl : public QObject {
  Q_OBJECT

 public:
  explicit TTransControl(TTransControl* parent = nullptr, const QString& name = {});
  // Frees the children first, last to first.
  ~TTransControl() override;
  TTransControl(const TTransControl&) = delete;
  TTransControl& operator=(const TTransControl&) = delete;

  TTransControl* ParentControl() const { return fParent; }
  // The children in creation order (owned).
  const std::vector<TTransControl*>& Controls() const { return fControls; }
  // The children that take the focus, by TabOrder (creation order among equals).
  std::vector<TTransControl*> TabOrderList() const;
  template <class T, class... Args> T* Add(Args&&... args) {
    return new T(this, std::forward<Args>(args)...);
  }

  QString Name() const { return objectName(); }
  const QString& Caption() const { return fCaption; }
  void SetCaption(const QString& value);
  bool Enabled() const { return fEnabled; }
  virtual void SetEnabled(bool value);
  bool Visible() const { return fVisible; }
  void SetVisible(bool value);
  // The control and every parent up to the root are visible and enabled.
  bool Showing() const;
  bool EffectivelyEnabled() const;
  // A control of the tab order: the focus reaches it.
  bool TabStop = false;
  // The tool tip.
  QString Hint;
  int TabOrder = 0;
  bool CanFocus() const { return TabStop && Showing() && EffectivelyEnabled(); }
  // An edit that the user cannot change keeps its enabled state when its frame is enabled
  // or disabled; lookup combo boxes are not such edits.
  virtual bool ReadOnlyEdit() const { return false; }
  // The control as a frame of the frame walk, or null (cheaper than a cast on every idle pass).
  virtual TfrmBaseTransaction* AsFrame() { return nullptr; }

  // The first descendant of that name (ASCII case ignored), depth first; null when none.
  TTransControl* FindControl(const QString& name) const;
  // Every descendant, depth first in creation order.
  void ForEachDescendant(const std::function<void(TTransControl*)>& visit) const;

 signals:
  // Any state of the model changed; the view reads it again.
  void Changed();
  // The user (through the view) or the code changed the control's value.
  void ValueChanged();

 protected:
  void NotifyChanged() { emit Changed(); }
  void NotifyValueChanged() {
    emit Changed();
    emit ValueChanged();
  }

 private:
  TTransControl* fParent;
  std::vector<TTransControl*> fControls;
  QString fCaption;
  bool fEnabled = true;
  bool fVisible = true;
};

// A container of controls; with a caption shown as a group box.
class TTransPanel : public TTransControl {
  Q_OBJECT

 public:
  using TTransControl::TTransControl;
};

class TTransLabel : public TTransControl {
  Q_OBJECT

 public:
  using TTransControl::TTransControl;
  // 32-bit ARGB of the text; 0: the style's.
  uint32_t Color() const { return fColor; }
  void SetColor(uint32_t value);
  // The field of the same container the label captions: the two share one row of the form.
  TTransControl* FocusControl = nullptr;

 private:
  uint32_t fColor = 0;
};

class TTransButton : public TTransControl {
  Q_OBJECT

 public:
  TTransButton(TTransControl* parent, const QString& name, const QString& caption);
  // The view's click and the code's; nothing while disabled.
  void Click();

 signals:
  void Clicked();
};

class TTransEdit : public TTransControl {
  Q_OBJECT

 public:
  explicit TTransEdit(TTransControl* parent = nullptr, const QString& name = {});
  const QString& Text() const { return fText; }
  virtual void SetText(const QString& value);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool value);
  int MaxLength = 0;
  // The text is a secret: the view hides it as it is typed.
  bool Password = false;
  bool ReadOnlyEdit() const override { return fReadOnly; }
  // The greyed text an empty edit shows (a suggested value); never the edit's value.
  const QString& Prompt() const { return fPrompt; }
  void SetPrompt(const QString& value);
  // Tells of a value change without one (the edit's change event).
  void FireChange() { NotifyValueChanged(); }
  // Empties the text, overwriting it first (a password's).
  void WipeText();

 protected:
  // Stores the text without telling of a value change.
  void StoreText(const QString& value) { fText = value; }

 private:
  QString fText;
  bool fReadOnly = false;
  QString fPrompt;
};

// A number edit: its value is exact (a decimal), a float, or none (the edit is empty or its
// text is not a number).
class TTransNumberEdit : public TTransEdit {
  Q_OBJECT

 public:
  using TTransEdit::TTransEdit;
  // Decimals shown and accepted; -1: as typed.
  int Precision = -1;
  // The step of CheckPriceStep; zero: none.
  TFixed Increment;
  // Where the steps are counted from (the minimum step check's grid starts here).
  TFixed IncrementBase;
  // The text parses as a number.
  bool Valid() const { return fValid; }
  TFixed FixedValue() const { return fValue; }
  double FloatValue() const { return double(fValue); }
  void SetFixedValue(const TFixed& value);
  void SetFloatValue(double value);
  // The value as a decimal variant; Null when not valid.
  Variant Value() const;
  void Clear() { SetText(QString()); }
  void SetText(const QString& value) override;

 private:
  TFixed fValue;
  bool fValid = false;
};

class TTransCheckBox : public TTransControl {
  Q_OBJECT

 public:
  explicit TTransCheckBox(TTransControl* parent = nullptr, const QString& name = {});
  bool Checked() const { return fChecked; }
  void SetChecked(bool value);

 private:
  bool fChecked = false;
};

// A radio button; checking one unchecks its siblings of the same group box.
class TTransRadioButton : public TTransControl {
  Q_OBJECT

 public:
  explicit TTransRadioButton(TTransControl* parent = nullptr, const QString& name = {});
  bool Checked() const { return fChecked; }
  void SetChecked(bool value);

 private:
  bool fChecked = false;
};

// A group box of radio buttons (its children that are radio buttons, in creation order).
class TTransGroupBox : public TTransControl {
  Q_OBJECT

 public:
  using TTransControl::TTransControl;
  std::vector<TTransRadioButton*> Buttons() const;
  // The checked button's index, -1 when none.
  int ItemIndex() const;
  // Checks the button at `index` (-1: none).
  void SetItemIndex(int index);
  TTransRadioButton* AddButton(const QString& name, const QString& caption);
};

class TTransComboBox : public TTransControl {
  Q_OBJECT

 public:
  explicit TTransComboBox(TTransControl* parent = nullptr, const QString& name = {});
  const QStringList& Items() const { return fItems; }
  void SetItems(const QStringList& items);
  int ItemIndex() const { return fItemIndex; }
  void SetItemIndex(int index);
  // The chosen item's text, empty when none.
  QString Text() const;
  // Chooses the item of that text; none when no item has it.
  void SetText(const QString& text);
  // A lookup combo box is set enabled and disabled even when read-only.
  bool ReadOnly = false;

 private:
  QStringList fItems;
  int fItemIndex = -1;
};
