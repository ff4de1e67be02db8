/*
 * Implements the run-time services on top of Qt, and InstallQtServices puts one of each in place
 * once the application object exists. Screens, clipboard and modifier keys are asked of Qt at
 * every call. The text measurer instead keeps the metrics it was built with, and the cursor
 * service remembers what it last set.
 */
#include "Platform/Ui/QtServices.h"

#include "Platform/Ui/InputAdapter.h"

#include <QApplication>
#include <QClipboard>
#include <QScreen>

int TQtScreens::DisplayCount() const {
  return int(QGuiApplication::screens().size());
}

TDisplay TQtScreens::Display(int index) const {
  const QList<QScreen*> screens = QGuiApplication::screens();
  // The list is fetched anew each time and screens can come and go, so an index from an earlier
  // count may no longer be valid.
  check(index >= 0 && index < screens.size(), "TQtScreens.Display: no such display");
  const QScreen* screen = screens[index];
  TDisplay display;
  display.Index = index;
  display.Bounds = FromQRect(screen->geometry());
  // The available area leaves out what the desktop reserves, such as task bars.
  display.WorkArea = FromQRect(screen->availableGeometry());
  display.Primary = screen == QGuiApplication::primaryScreen();
  display.Scale = screen->devicePixelRatio();
  return display;
}

// The font is taken once: a later change of the application font does not reach this object.
TQtTextMeasurer::TQtTextMeasurer() : fMetrics(QApplication::font()) {}

TQtTextMeasurer::TQtTextMeasurer(const QFont& font) : fMetrics(font) {}

int TQtTextMeasurer::TextWidth(const QString& text) const {
  return fMetrics.horizontalAdvance(text);
}

int TQtTextMeasurer::LineHeight() const {
  return fMetrics.lineSpacing();
}

QString TQtClipboard::Text() const {
  return QGuiApplication::clipboard()->text();
}

void TQtClipboard::SetText(const QString& text) {
  QGuiApplication::clipboard()->setText(text);
}

TShiftState TQtModifierKeys::Current() const {
  // Asks the window system for the keys held now, not as of the last event delivered.
  return ShiftStateOf(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

TQtCursorService::~TQtCursorService() {
  // The service may be destroyed after the application, when there is no cursor left to restore.
  if (fOverriding && QGuiApplication::instance() != nullptr)
    QGuiApplication::restoreOverrideCursor();
}

// Qt stacks override cursors, and this service keeps at most one entry there: the first cursor
// pushes it, later ones replace it, crDefault pops it. Hourglass, cross, default thus runs set,
// change, restore.
void TQtCursorService::SetScreenCursor(TCursor cursor) {
  if (cursor == fCursor)
    return;
  fCursor = cursor;
  if (cursor == crDefault) {
    if (fOverriding)
      QGuiApplication::restoreOverrideCursor();
    fOverriding = false;
  } else if (fOverriding) {
    QGuiApplication::changeOverrideCursor(ToQCursor(cursor));
  } else {
    QGuiApplication::setOverrideCursor(ToQCursor(cursor));
    fOverriding = true;
  }
}

QCursor ToQCursor(TCursor cursor) {
  switch (cursor) {
  // Hides the pointer, unlike crDefault, which falls to the arrow below with any value not listed.
  case crNone:
    return Qt::BlankCursor;
  case crCross:
    return Qt::CrossCursor;
  case crIBeam:
    return Qt::IBeamCursor;
  case crSizeNESW:
    return Qt::SizeBDiagCursor;
  case crSizeNS:
    return Qt::SizeVerCursor;
  case crSizeNWSE:
    return Qt::SizeFDiagCursor;
  case crSizeWE:
    return Qt::SizeHorCursor;
  case crUpArrow:
    return Qt::UpArrowCursor;
  case crHourGlass:
  case crSQLWait:
    return Qt::WaitCursor;
  case crDrag:
  case crMultiDrag:
    return Qt::DragCopyCursor;
  case crNoDrop:
  case crNo:
    return Qt::ForbiddenCursor;
  case crHSplit:
    return Qt::SplitHCursor;
  case crVSplit:
    return Qt::SplitVCursor;
  case crAppStart:
    return Qt::BusyCursor;
  case crHelp:
    return Qt::WhatsThisCursor;
  case crHandPoint:
    return Qt::PointingHandCursor;
  case crSizeAll:
    return Qt::SizeAllCursor;
  default:
    return Qt::ArrowCursor;
  }
}

void InstallQtServices() {
  check(QApplication::instance() != nullptr, "InstallQtServices: no application object");
  SetScreens(std::make_unique<TQtScreens>());
  SetTextMeasurer(std::make_unique<TQtTextMeasurer>());
  SetClipboard(std::make_unique<TQtClipboard>());
  SetModifierKeys(std::make_unique<TQtModifierKeys>());
  SetCursorService(std::make_unique<TQtCursorService>());
}
