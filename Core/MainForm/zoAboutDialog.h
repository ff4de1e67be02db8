#pragma once
// The about box: the program's logo over its name, version and legal notice from the version
// information, and the logged-on user ("not registered" without one). It opens without a
// connection; Close ends it.

#include "Base/zoBaseDialog.h"

#include <QImage>
#include <QString>

class QLabel;
class QPushButton;

class TdlgAbout : public TdlgBase {
  Q_OBJECT

 public:
  explicit TdlgAbout(QWidget* popupParent = nullptr);

  // Creates, fills, shows modally and frees the dialog.
  static void Display(QWidget* owner, const QString& version, const QString& userId);

  // Fills the texts and sizes the dialog to the logo and the info panel.
  void Fill(const QString& version, const QString& userId);

  bool CanWorkOffline() const override { return true; }
  // The pack's texts, then the composed lines again (the name line is one of the pack's texts).
  void Localize() override;
  // True would leave the logo unpainted.
  virtual bool SuppressLogo() const { return false; }

  QLabel* AppName() const { return fAppName; }
  QLabel* RegisteredUser() const { return fRegisteredUser; }
  QWidget* InfoPanel() const { return fInfoPanel; }
  QPushButton* CloseButton() const { return fClose; }
  const QImage& Logo() const { return fBmp; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage fBmp;
  QString fUserId;
  // The name, version, copyright and description lines Fill composed; empty before.
  QString fComposed;
  QWidget* fInfoPanel;
  QLabel* fAppName;
  QLabel* fVersion;
  QLabel* fRegisteredUser;
  QPushButton* fSupport;
  QPushButton* fClose;
};
