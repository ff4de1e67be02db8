#pragma once
// The services of the run-time layer over Qt: displays, text metrics, the clipboard, the
// modifier keys and the screen cursor. InstallQtServices puts them in place at start-up.

#include "Platform/Rtl/Clipboard.h"
#include "Platform/Rtl/Cursors.h"
#include "Platform/Rtl/Input.h"
#include "Platform/Rtl/Screens.h"
#include "Platform/Rtl/TextMeasurer.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>

// QGuiApplication's screens, in its order; work areas are the available geometries.
class TQtScreens : public IScreens {
 public:
  int DisplayCount() const override;
  TDisplay Display(int index) const override;
};

// Measures with a font, by default the application's font when the measurer is made.
class TQtTextMeasurer : public ITextMeasurer {
 public:
  TQtTextMeasurer();
  explicit TQtTextMeasurer(const QFont& font);
  int TextWidth(const QString& text) const override;
  int LineHeight() const override;

 private:
  QFontMetrics fMetrics;
};

class TQtClipboard : public IClipboard {
 public:
  QString Text() const override;
  void SetText(const QString& text) override;
};

class TQtModifierKeys : public IModifierKeys {
 public:
  TShiftState Current() const override;
};

// Shows a cursor other than crDefault as the application's override cursor.
class TQtCursorService : public ICursorService {
 public:
  ~TQtCursorService() override;
  TCursor ScreenCursor() const override { return fCursor; }
  void SetScreenCursor(TCursor cursor) override;

 private:
  TCursor fCursor = crDefault;
  bool fOverriding = false;
};

// The Qt shape of a cursor identifier; unknown identifiers give the arrow.
QCursor ToQCursor(TCursor cursor);

// Installs the five services above. Needs the QApplication object.
void InstallQtServices();
