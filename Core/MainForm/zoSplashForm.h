#pragma once
// The splash form: the program's picture on a borderless, stay-on-top window in the middle of
// the screen while the main window starts. HideSplash closes it once it has been up long
// enough; its end lets the main window go on with the logon.

#include "Base/zoBaseForm.h"

#include <QImage>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class QLabel;

// A picture of the main window's forms ("SplashImage", "SplashMask"); a null image for a name
// that is none.
QImage MainFormImage(const QString& name);

class TfmSplash : public TfmBase {
  Q_OBJECT

 public:
  // The fill is the picture named `maskName`; a picture that cannot be loaded leaves an opaque
  // form with a label that says so. The installed steady clock measures how long it has been
  // up.
  TfmSplash(QWidget* owner, QString module, QString imageName, QString maskName);
  ~TfmSplash() override;

  // The splash form shown now; null when there is none.
  static TfmSplash* Current();

  // Closes the form once it has been up for `milliseconds`: now when it has, else when the
  // rest has passed.
  void Hide(int milliseconds);

  // Called as the form goes, unless the application is quitting.
  std::function<void()> OnClosed;

  const QImage& Picture() const { return fPicture; }
  QTimer& Timer() { return fTimer; }
  // The text shown in place of a picture that could not be loaded; empty otherwise.
  QString FallbackText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer fTimer;
  QString fModule;
  QString fImageName;
  QString fMaskName;
  int64_t fShowTime = 0;
  QImage fPicture;
  QLabel* fFallback = nullptr;
};

// Hide on the current splash form; nothing without one.
void HideSplash(int milliseconds);
