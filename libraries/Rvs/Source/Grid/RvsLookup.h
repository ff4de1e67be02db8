#pragma once
// The lookup combo box on screen: a combo edit over TCustomRvsLookupComboModel. Keys and the
// wheel go to the model first; the popup is a Qt::Popup window below the combo holding the
// model's popup grid, which never takes the focus: keys stay with the edit (the popup hands
// on what it receives) and reach the grid only while it is open and the model passes them.
// Enter picks the grid's current record, Escape and a click outside close without change.

#include "libraries/Rvs/Source/Grid/RvsLookupModel.h"
#include "libraries/TarvoControls/Source/GridControls.h"

#include <QFrame>
#include <QTimer>
#include <memory>

class TCustomRvsLookupCombo;
class TStyledRvsLookupCombo;
class TQtTextMeasurer;
class TTarvoGridPresentation;

// The popup window: hands the keys it receives to its combo, and closes the list when it is
// hidden by a click outside.
class TRvsLookupPopup : public QFrame {
 public:
  explicit TRvsLookupPopup(TCustomRvsLookupCombo& combo);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  TCustomRvsLookupCombo& fCombo;
};

class TCustomRvsLookupCombo : public TCustomTarvoComboEdit, private ILookupComboHost {
 public:
  explicit TCustomRvsLookupCombo(QWidget* parent = nullptr,
                                 const FormatSettings& settings = FormatSettings::fromLocale());
  ~TCustomRvsLookupCombo() override;

  TCustomRvsLookupComboModel& Model() { return fModel; }
  const TCustomRvsLookupComboModel& Model() const { return fModel; }
  TRvsLookupPopup* Popup() const { return fPopup; }
  TTarvoGridPresentation* PopupView() const { return fPopupView; }
  TRvsPopupGrid& PopupGrid() const { return fModel.PopupGrid(); }

  Variant KeyValue() const { return fModel.KeyValue(); }
  void SetKeyValue(const Variant& value) { fModel.SetKeyValue(value); }
  Variant Value() const { return fModel.Value(); }
  void SetValue(const Variant& value) { fModel.SetValue(value); }
  TRvsView* ListSource() const { return fModel.ListSource(); }
  void SetListSource(TRvsView* view) { fModel.SetListSource(view); }
  int RowIndex() const { return fModel.RowIndex(); }
  TRvsLookupComboStyle Style() const { return fModel.Style(); }

  bool CanDropDown() const override { return fModel.CanDropDown(); }
  void DropDown() override { fModel.DropDown(); }
  void CloseUp(bool accept) override { fModel.CloseUp(accept); }

  // A key the popup received.
  void PopupKey(QKeyEvent* event, bool press);
  // The popup was hidden (by a click outside or by CloseUp).
  void PopupHidden();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  friend class TStyledRvsLookupCombo;
  // ILookupComboHost.
  bool TakeFocus() override;
  int ComboWidth() const override { return width(); }
  void PreparePopup(TRvsPopupGrid& grid) override;
  void ShowPopup(int width, int height) override;
  void HidePopup() override;
  void StateChanged() override;

  void PullState();
  void ForwardToPopup(QWidget* target, QEvent* event);
  void UserEdited(const QString& text);
  void EditMousePress(QMouseEvent* event) { QLineEdit::mousePressEvent(event); }
  void EditMouseRelease(QMouseEvent* event) { QLineEdit::mouseReleaseEvent(event); }

  // The delayed change report.
  class TChangeTimer : public ILookupChangeTimer {
   public:
    void Start(unsigned ms, std::function<void()> callback) override;
    void Stop() override { fTimer.stop(); }
    QTimer fTimer;
    std::function<void()> fCallback;
  };

  // Measures the popup grid's text until its view measures with the grid's font.
  std::unique_ptr<TQtTextMeasurer> fMeasurer;
  TCustomRvsLookupComboModel fModel;
  TChangeTimer fChangeTimer;
  std::unique_ptr<TStyledRvsLookupCombo> fPresentation;
  TRvsLookupPopup* fPopup;
  TTarvoGridPresentation* fPopupView;
  bool fPushing = false;
  bool fForwarding = false;
  bool fFocusedByPress = false;
};

class TRvsLookupCombo : public TCustomRvsLookupCombo {
 public:
  using TCustomRvsLookupCombo::TCustomRvsLookupCombo;
};
