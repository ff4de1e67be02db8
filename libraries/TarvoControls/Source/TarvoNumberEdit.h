#pragma once
// The number edit: a line edit for prices, quantities and limits over TNumberEditModel. Keys
// go to the model first (refused characters vanish, multiplier letters rewrite the text, Up
// and Down spin); a validator asking the model's IsAcceptableText guards every path that
// bypasses the keys (drop, middle-click paste, input methods). While unfocused the widget
// shows the number's display form (padded, grouped, or the prompt); the model's text is
// never touched by that, and the swap raises no event.
//
// A spin button at the right edge (hidden with neoNoSpin), the arrow keys and the mouse wheel
// spin; OnChange fires only when the number or its presence changed.

#include "Platform/Rtl/Clipboard.h"
#include "Platform/Rtl/Input.h"
#include "libraries/TarvoControls/Source/TarvoNumberEditModel.h"

#include <QLineEdit>
#include <functional>
#include <memory>

class QToolButton;
class TStyledTarvoNumberEdit;

// The classic desktop signatures of the key and drag events. Sender is the edit.
using TVornKeyEvent = std::function<void(QObject* sender, uint16_t& key, TShiftState shift)>;
using TVornKeyPressEvent = std::function<void(QObject* sender, char16_t& key, TShiftState shift)>;
using TVornDragDropEvent = std::function<void(QObject* sender, QObject* source, int x, int y)>;
// State is always the drag-move state; Accept starts as the edit's own answer.
using TVornDragOverEvent =
    std::function<void(QObject* sender, QObject* source, int x, int y, bool& accept)>;

class TCustomVclCompatibleEventsTarvoNumberEdit : public QLineEdit {
 public:
  explicit TCustomVclCompatibleEventsTarvoNumberEdit(QWidget* parent = nullptr);

  TVornDragDropEvent OnDragDrop;
  TVornDragOverEvent OnDragOver;
  TVornKeyEvent OnKeyDown;
  TVornKeyPressEvent OnKeyPress;
  TVornKeyEvent OnKeyUp;

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

// The user's locale, read once: the separators every number edit uses unless given others.
const FormatSettings& NumberEditFormatSettings();

class TCustomTarvoNumberEdit : public TCustomVclCompatibleEventsTarvoNumberEdit {
 public:
  explicit TCustomTarvoNumberEdit(QWidget* parent = nullptr,
                                  const FormatSettings& settings = NumberEditFormatSettings());
  ~TCustomTarvoNumberEdit() override;

  TNumberEditModel& Model() { return fModel; }
  const TNumberEditModel& Model() const { return fModel; }
  TStyledTarvoNumberEdit& Presentation() { return *fPresentation; }
  QToolButton* SpinUpButton() const { return fUp; }
  QToolButton* SpinDownButton() const { return fDown; }
  // The width of the spin button at the right edge.
  static constexpr int kSpinButtonWidth = 16;

  bool Modified() const { return fModel.Modified(); }
  void SetModified(bool value) { fModel.SetModified(value); }
  double AsFloat() const { return fModel.AsFloat(); }
  void SetAsFloat(double value) { fModel.SetAsFloat(value); }
  double AsDouble() const { return fModel.AsFloat(); }
  void SetAsDouble(double value) { fModel.SetAsFloat(value); }
  Currency AsCurrency() const { return fModel.AsCurrency(); }
  void SetAsCurrency(Currency value) { fModel.SetAsCurrency(value); }
  int64_t AsInteger() const { return fModel.AsInteger(); }
  void SetAsInteger(int64_t value) { fModel.SetAsInteger(value); }
  TNumberEditValue AsValue() const { return fModel.AsValue(); }
  void SetAsValue(TNumberEditValue value) { fModel.SetAsValue(value); }
  TFixed AsFixed() const { return fModel.AsFixed(); }
  void SetAsFixed(const TFixed& value) { fModel.SetAsFixed(value); }
  void Clear() { fModel.Clear(); }
  // The number's text as held (the widget may be showing its display form).
  const QString& NumberText() const { return fModel.Text(); }
  void SetNumberText(const QString& text) { fModel.SetText(text); }

  TNumberEditAlignment Alignment() const { return fModel.Alignment(); }
  void SetAlignment(TNumberEditAlignment value);
  TNumberEditFormat Format() const { return fModel.Format(); }
  void SetFormat(TNumberEditFormat value) { fModel.SetFormat(value); }
  int MaxLength() const { return fModel.MaxLength(); }
  void SetMaxLength(int value) { fModel.SetMaxLength(value); }
  double Increment() const { return fModel.Increment(); }
  void SetIncrement(double value) { fModel.SetIncrement(value); }
  double IncrementBase() const { return fModel.IncrementBase(); }
  void SetIncrementBase(double value) { fModel.SetIncrementBase(value); }
  TNumberEditOptions Options() const { return fModel.Options(); }
  void SetOptions(TNumberEditOptions value);
  int Precision() const { return fModel.Precision(); }
  void SetPrecision(int value) { fModel.SetPrecision(value); }
  bool Thousands() const { return fModel.Thousands(); }
  void SetThousands(bool value) { fModel.SetThousands(value); }
  QString TextPrompt() const { return fModel.TextPrompt(); }
  void SetTextPrompt(const QString& value);
  void SetReadOnly(bool value);

  bool Valid() const { return fModel.Valid(); }
  bool IsZero() const { return fModel.IsZero(); }
  bool IsZeroOrNull() const { return fModel.IsZeroOrNull(); }
  bool IsPositive() const { return fModel.IsPositive(); }
  bool IsNegative() const { return fModel.IsNegative(); }

  bool ProcessClear();
  bool ProcessCut() { return ProcessClear(); }
  bool ProcessClipboard();
  void ProcessPaint(QString& text) const { fModel.ProcessDisplayText(text); }
  void ProcessNormalaize(QString& text) const { fModel.ProcessDisplayTextNormalize(text); }
  // Cut and paste through the model's checks; false (nothing done) when refused.
  bool CutToClipboard();
  bool PasteFromClipboard();

  // After a spin step changed the value.
  std::function<void(QObject* owner)> OnSpin;
  // After every change of the text, typed or set by code.
  std::function<void(QObject* owner)> OnTextChange;
  // The number or its presence changed.
  std::function<void(QObject* owner)> OnChange;
  // A spin starts while the text is no number.
  std::function<void(QObject* owner, TNumberEditValue& origin)> OnGetSpinOrigin;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class TStyledTarvoNumberEdit;
  // The widget's selection into the model before a key, paste or spin.
  void SyncSelectionToModel();
  void SyncSelectionFromModel();
  // The text to show: the model's while focused, its display form otherwise.
  void ShowModelText();
  void PlaceSpinButton();
  void UpdateSpinButton();
  void Spin(int delta);
  void InheritedKeyPress(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }

  class Validator;
  class SystemClipboard;
  std::unique_ptr<SystemClipboard> fClipboard;
  TNumberEditModel fModel;
  std::unique_ptr<TStyledTarvoNumberEdit> fPresentation;
  QWidget* fButton;
  QToolButton* fUp;
  QToolButton* fDown;
  bool fShowing = false;
};

class TTarvoNumberEdit : public TCustomTarvoNumberEdit {
 public:
  using TCustomTarvoNumberEdit::TCustomTarvoNumberEdit;

  // Balloon tips are not offered: both do nothing and answer false.
  bool HideBalloonTip() { return false; }
  bool ShowBalloonTip(const QString& title, const QString& text, int icon) {
    (void)title;
    (void)text;
    (void)icon;
    return false;
  }
};
