#pragma once
// The class of the tab pages of the setup dialogs: a plain page of a QTabWidget that other
// code recognises by its class.

#include <QWidget>

class TTarvoTabSheet : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
};
