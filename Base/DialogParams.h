#pragma once
// Extra inputs of the task dialog: a parameter reports the room it needs (from text sizes),
// places its controls into an area of the dialog through a control factory of the window
// layer, and, when the dialog was accepted, writes the edited value back to the caller's
// variable as it is destroyed. No widget header is needed here: controls are reached through
// IDialogControl.

#include "Platform/Rtl/Geometry.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class ITextMeasurer;

enum class TDialogControlKind { Memo, CheckBox, Edit, ListView };
enum class TDialogTextAlign { Leading, Center, Trailing };

// One control placed by a parameter; the window layer's implementation wraps a widget.
class IDialogControl {
 public:
  IDialogControl() = default;
  virtual ~IDialogControl() = default;
  IDialogControl(const IDialogControl&) = delete;
  IDialogControl& operator=(const IDialogControl&) = delete;

  virtual TDialogControlKind Kind() const = 0;
  virtual void SetBounds(const TRectF& bounds) = 0;
  virtual TRectF Bounds() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  // Memos and edits: the user may select and scroll but not change the text.
  virtual void SetReadOnly(bool readOnly) = 0;
  // The text of a memo or an edit, the caption of a check box.
  virtual QString Text() const = 0;
  virtual void SetText(const QString& text) = 0;
  virtual bool Checked() const = 0;
  virtual void SetChecked(bool checked) = 0;
  virtual void SetWordWrap(bool wordWrap) = 0;
  virtual void SetMaxLength(int maxLength) = 0;
  virtual void SelectAll() = 0;
  // List views: one row per string, split at tabs into `columnCount` columns.
  virtual void SetRows(const QStringList& rows, int columnCount,
                       const std::vector<TDialogTextAlign>& align) = 0;
};

// The area a parameter places its controls in. It owns the controls it creates; a parameter
// that placed controls must be destroyed before its area (the dialog frees its parameters on
// close, before its widgets).
class IDialogControlParent {
 public:
  IDialogControlParent() = default;
  virtual ~IDialogControlParent() = default;
  IDialogControlParent(const IDialogControlParent&) = delete;
  IDialogControlParent& operator=(const IDialogControlParent&) = delete;

  virtual double Width() const = 0;
  virtual IDialogControl* CreateControl(TDialogControlKind kind) = 0;
};

inline constexpr double kDialogParamGap = 8;

class TDialogParameter {
 public:
  explicit TDialogParameter(bool editable) : fEditable(editable) {}
  virtual ~TDialogParameter() = default;
  TDialogParameter(const TDialogParameter&) = delete;
  TDialogParameter& operator=(const TDialogParameter&) = delete;

  // Logical pixels, unscaled.
  virtual double MinHeight() const = 0;
  virtual double MinWidth() const = 0;
  // The measurer of the dialog's font (the owner form's canvas); nullptr measures nothing.
  virtual void SetMeasurer(const ITextMeasurer* measurer) { fMeasurer = measurer; }
  const ITextMeasurer* Measurer() const { return fMeasurer; }
  // Width = the area's width less the control's left.
  virtual void RecalcWidth();
  // The parameter as plain text for copying: the text followed by CR LF.
  virtual QString ToText() const;
  // Places the controls into `parent` from `y` on, `height` high, and advances `y`.
  virtual void ExpandControlsOn(IDialogControlParent& parent, double& y, double height,
                                double margin);
  // The control that should take the focus, or nullptr.
  virtual IDialogControl* FocusableControl() const { return nullptr; }
  // Whether the dialog's default button may be used.
  virtual bool InputAllowed() const { return true; }

  bool Editable() const { return fEditable; }
  // Placed and not cancelled: only then is anything written back.
  bool Expanded() const { return fExpanded; }
  virtual void SetExpanded(bool expanded) { fExpanded = expanded; }
  IDialogControl* TargetControl() const { return fTargetControl; }

 protected:
  IDialogControl* CreateAndPlace(TDialogControlKind kind, IDialogControlParent& parent, double& y,
                                 double height, double margin);
  // Places an existing control (the common part of every ExpandControlsOn).
  void Place(IDialogControl* control, IDialogControlParent& parent, double& y, double height,
             double margin);
  // The widest rounded line and the sum of the rounded line heights of the text behind
  // fStr; 0 x 0 without a text or a measurer.
  TSize TextExtent() const;
  bool ShouldWriteBack() const { return fEditable && fExpanded && fTargetControl != nullptr; }

  const QString* fStr = nullptr;
  IDialogControl* fTargetControl = nullptr;
  IDialogControlParent* fParent = nullptr;

 private:
  const ITextMeasurer* fMeasurer = nullptr;
  bool fEditable;
  bool fExpanded = false;
  double fMargin = 0;
};

// Members stacked with a gap of 8; owns them. Cancelling the group cancels every member.
class TDialogParameterArray : public TDialogParameter {
 public:
  explicit TDialogParameterArray(std::vector<std::unique_ptr<TDialogParameter>> params);
  double MinHeight() const override;
  double MinWidth() const override;
  void SetMeasurer(const ITextMeasurer* measurer) override;
  void RecalcWidth() override;
  QString ToText() const override;
  void ExpandControlsOn(IDialogControlParent& parent, double& y, double height,
                        double margin) override;
  IDialogControl* FocusableControl() const override;
  bool InputAllowed() const override;
  void SetExpanded(bool expanded) override;
  int Count() const { return int(fCtrls.size()); }
  TDialogParameter& Member(int index) const { return *fCtrls.at(size_t(index)); }

 private:
  std::vector<std::unique_ptr<TDialogParameter>> fCtrls;
};

class TdpMemo : public TDialogParameter {
 public:
  // A read-only memo showing `text`.
  TdpMemo(const QString& text, bool wordWrap);
  // A memo bound to the caller's string, which it shows and (when editable) receives.
  TdpMemo(QString* target, bool editable, bool wordWrap);
  ~TdpMemo() override;
  double MinHeight() const override;
  double MinWidth() const override;
  void ExpandControlsOn(IDialogControlParent& parent, double& y, double height,
                        double margin) override;

 private:
  QString* fTarget = nullptr;
  QString fTempStr;
  bool fWordWrap;
};

class TdpCheckbox : public TDialogParameter {
 public:
  TdpCheckbox(const QString& caption, bool* state, bool editable = true);
  ~TdpCheckbox() override;
  double MinHeight() const override { return 19; }
  double MinWidth() const override;
  // "[X] " for an unticked box, "[ ] " for a ticked one, "[?] " without a state.
  QString ToText() const override;
  void ExpandControlsOn(IDialogControlParent& parent, double& y, double height,
                        double margin) override;

 private:
  bool* fState;
  QString fCaption;
};

class TdpEdit : public TDialogParameter {
 public:
  TdpEdit(QString* target, bool editable, int maxLength, bool emptyOk);
  // A read-only edit showing `text`.
  explicit TdpEdit(const QString& text);
  ~TdpEdit() override;
  double MinHeight() const override { return 21; }
  double MinWidth() const override;
  void ExpandControlsOn(IDialogControlParent& parent, double& y, double height,
                        double margin) override;
  IDialogControl* FocusableControl() const override;
  // False only for an editable edit that must not stay empty while it is missing or holds
  // nothing but spaces and no-break spaces.
  bool InputAllowed() const override;

 private:
  QString* fTarget = nullptr;
  QString fTempStr;
  int fMaxLength = 0;
  bool fEmptyOk = true;
};

// Read-only rows, one per string, split at tabs into columns.
class TdpListView : public TDialogParameter {
 public:
  TdpListView(const QStringList& strings, std::vector<TDialogTextAlign> align);
  double MinHeight() const override { return 100; }
  double MinWidth() const override { return 300; }
  void ExpandControlsOn(IDialogControlParent& parent, double& y, double height,
                        double margin) override;
  int ColumnCount() const { return fColumnCount; }

 private:
  QStringList fStrings;
  QString fTxt;
  int fColumnCount = 1;
  std::vector<TDialogTextAlign> fAlign;
};

// A font override: size (-1 leaves it), colour (when given) and style.
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// Which of a control's text settings its style still decides.
enum TStyledSetting : uint8_t {
  ssFamily = 1,
  ssSize = 2,
  ssStyle = 4,
  ssFontColor = 8,
  ssOther = 16
};

struct TDialogTextSettings {
  double Size = 9;
  uint32_t Color = 0xFF000000;
  uint8_t Style = 0; // TFontStyle bits
};

class TFontCustomizer {
 public:
  TFontCustomizer(uint8_t style, int size)
      : fFontSize(size), fFontStyle(style), fSizeSpecified(size != -1) {}
  static TFontCustomizer WithColor(uint32_t color, uint8_t style, int size) {
    TFontCustomizer font(style, size);
    font.fFontColor = color;
    font.fColorSpecified = true;
    return font;
  }
  // Applies what was given and returns `styled` less the settings it took over.
  uint8_t Update(TDialogTextSettings& settings, uint8_t styled) const;

 private:
  int fFontSize;
  uint32_t fFontColor = 0;
  uint8_t fFontStyle;
  bool fSizeSpecified;
  bool fColorSpecified = false;
};

// Appearance overrides of a dialog instead of controls.
class TdpCustomizer : public TDialogParameter {
 public:
  TdpCustomizer(int dialogWidth, int dialogHeight)
      : TDialogParameter(false), fDialogWidth(dialogWidth), fDialogHeight(dialogHeight) {}
  double MinHeight() const override { return 0; }
  double MinWidth() const override { return 0; }
  void ExpandControlsOn(IDialogControlParent&, double&, double, double) override {}

  uint32_t Color = 0xFFFFFFFF;
  TDialogTextAlign Alignment = TDialogTextAlign::Leading;
  std::unique_ptr<TFontCustomizer> MainInstFont;
  std::unique_ptr<TFontCustomizer> BodyTextFont;
  // 0 or less leaves the dialog's size alone.
  int DialogWidth() const { return fDialogWidth; }
  int DialogHeight() const { return fDialogHeight; }

 private:
  int fDialogWidth;
  int fDialogHeight;
};
