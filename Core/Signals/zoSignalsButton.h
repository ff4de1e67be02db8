#pragma once
// The signals button of the main window's signals toolbar: its text and colours follow the
// signal manager, its menu lists the signals, a click opens the most recent one.

#include "Core/Signals/zoSignals.h"

#include <QToolButton>

class QMenu;
class QToolBar;
class TImageList;
class TfmBaseMain;

class TSignalsButton : public QToolButton, public ISignalMenuUi {
 public:
  TSignalsButton(TfmBaseMain& core, const QString& caption, QToolBar* bar);

  QMenu* SignalsMenu() const { return fMenu; }
  // The pictures of the entries and of the button (the image of the most recent signal);
  // none: text only. The list must outlive the button.
  void SetImages(const TImageList* images) { fImages = images; }

  // ISignalMenuUi
  TSignalButtonLook SavedSignalButton() override;
  bool SignalsToolbarVisible() override;
  void ShowSignalEntries(const std::vector<TSignalMenuEntry>& entries) override;
  void ShowSignalButton(const TSignalButtonLook& look) override;

 private:
  TfmBaseMain& fCore;
  QToolBar* fBar;
  QMenu* fMenu;
  QString fCaption;
  const TImageList* fImages = nullptr;
};
