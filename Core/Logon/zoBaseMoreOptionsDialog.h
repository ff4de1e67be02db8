#pragma once
// TdlgBaseMoreOptions: an OK/Cancel dialog with a panel of further options under its main
// controls, which the button at the bottom left shows and hides; the dialog's height follows.

#include "Base/zoBaseOkCancelDialog.h"

#include <QString>

class QBoxLayout;
class QPushButton;
class QSpacerItem;
class QWidget;

class TdlgBaseMoreOptions : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  explicit TdlgBaseMoreOptions(QWidget* popupParent = nullptr);

  bool OptionsHidden() const { return fOptionsHidden; }
  virtual void SetOptionsHidden(bool hidden);

  // The dialog's width (its height follows its controls).
  void SetClientWidth(int width);

  QWidget* OptionsPanel() const { return fOptionsPanel; }
  QPushButton* OptionsButton() const { return fOptionsButton; }
  QString ShowOptionsPrompt = QStringLiteral("Show &Options");

 protected:
  // Where descendants put their main controls, and their options.
  QBoxLayout* ContentLayout() const { return fContentLayout; }
  QBoxLayout* OptionsLayout() const { return fOptionsLayout; }
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool fOptionsHidden = false;
  QString fHideOptionsPrompt;
  QWidget* fOptionsPanel;
  QPushButton* fOptionsButton;
  QBoxLayout* fContentLayout;
  QBoxLayout* fOptionsLayout;
  QSpacerItem* fWidth;
};
