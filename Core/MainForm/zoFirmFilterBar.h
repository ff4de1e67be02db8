#pragma once
// The firm-filter tool bar of the main window: the caption "Firm:", the toggle FirmApply, the
// lookup combo lcFirmFilter over the session's "FIRMS" (keyed by "FIRMID") and the toggle
// FirmLowerLevel. The bar shows the state of the main window's firm filter (TMainFirmFilter)
// and reports its controls into it; the filter may go before the bar (with its main window),
// after which the bar does nothing.

#include <QToolBar>

class QLabel;
class QToolButton;
class TMainFirmFilter;
class TRvsLookupCombo;
class TRvsTable;
class TRvsView;

class TFirmFilterBar : public QToolBar {
 public:
  // `filter` is joined at once: it reaches the bar through its events from now on.
  TFirmFilterBar(TMainFirmFilter& filter, const QString& caption, QWidget* parent = nullptr);
  ~TFirmFilterBar() override;
  TFirmFilterBar(const TFirmFilterBar&) = delete;
  TFirmFilterBar& operator=(const TFirmFilterBar&) = delete;

  TRvsLookupCombo* lcFirmFilter() const { return fCombo; }
  QToolButton* FirmApply() const { return fApply; }
  QToolButton* FirmLowerLevel() const { return fLowerLevel; }

  // The combo's list: the firms of `firms` (null: none).
  void SetFirms(TRvsTable* firms);
  // Shows the filter's state on the controls.
  void PullState();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ComboChanged();
  void Leave();

  TMainFirmFilter* fFilter;
  QLabel* fCaption;
  QToolButton* fApply;
  TRvsLookupCombo* fCombo;
  QToolButton* fLowerLevel;
  QAction* fApplyPlace = nullptr;
  QAction* fLowerLevelPlace = nullptr;
  TRvsTable* fFirms = nullptr;
  TRvsView* fView = nullptr;
  // The combo is being set to the filter's firm.
  bool fPushing = false;
};
