/*
 * Shows a picture, or a text when the picture is missing, until Hide closes the form. The
 * constructor notes the start time and makes the form the current one, which is how HideSplash
 * reaches it; Hide then closes it or leaves that to the single-shot timer. Closing deletes the
 * form, and the destructor clears the current pointer and calls OnClosed.
 */
#include "Core/MainForm/zoSplashForm.h"

#include "Platform/Rtl/SteadyClock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

// The pictures are compiled into this library; a static library's resources are registered
// by hand, outside any namespace.
static void RegisterMainFormImagesResource() {
  // The initializer of the static runs once, so each request for a picture can call this function.
  static const bool kRegistered = [] {
    Q_INIT_RESOURCE(MainFormImages);
    return true;
  }();
  (void)kRegistered;
}

QImage MainFormImage(const QString& name) {
  RegisterMainFormImagesResource();
  return QImage(QStringLiteral(":/MainForm/") + name);
}

namespace {

TfmSplash* gCurrent = nullptr;

} // namespace

TfmSplash::TfmSplash(QWidget* owner, QString module, QString imageName, QString maskName)
    : TfmBase(owner), fModule(std::move(module)), fImageName(std::move(imageName)),
      fMaskName(std::move(maskName)) {
  setObjectName(QStringLiteral("fmSplash"));
  // It never takes the focus from the window starting under it.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::SplashScreen | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose);
  Position = poScreenCenter;
  fTimer.setSingleShot(true);
  connect(&fTimer, &QTimer::timeout, this, [this] { close(); });
  fPicture = MainFormImage(fMaskName);
  if (!fPicture.isNull()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(fPicture.size());
  } else {
    fFallback = new QLabel(this);
    fFallback->setObjectName(QStringLiteral("lbFallback"));
    fFallback->setAlignment(Qt::AlignCenter);
    fFallback->setWordWrap(true);
    // The three-argument arg() fills all places in one pass, so a percent sign in a file name is
    // not taken for a place.
    fFallback->setText(
        QStringLiteral("Your system cannot display logo-image:\n(%1) %2\n\nRun \"%3 -nss\" to "
                       "disable this splash-screen")
            .arg(QStringLiteral("EResNotFound"),
                 QStringLiteral("Resource %1 not found").arg(fMaskName),
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
    setAutoFillBackground(true);
    setFixedSize(420, 220);
    fFallback->setGeometry(rect());
  }
  // Needs the final size set above. On a 1920 by 1040 area at (0, 0) the 420 by 220 fallback goes
  // to (959 - 209, 519 - 109) = (750, 410).
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  fShowTime = SteadyClock().NowMs();
  gCurrent = this;
}

TfmSplash::~TfmSplash() {
  // A later splash may have become the current one, and its pointer must stay. Clearing comes
  // before OnClosed, so the callback does not find this form.
  if (gCurrent == this)
    gCurrent = nullptr;
  if (OnClosed && !QCoreApplication::closingDown())
    OnClosed();
}

TfmSplash* TfmSplash::Current() {
  return gCurrent;
}

// With 3000 asked for and 1200 ms passed, the timer gets the remaining 1800. Time counts from
// construction, and a later call replaces a pending wait.
void TfmSplash::Hide(int milliseconds) {
  const int64_t shown = SteadyClock().NowMs() - fShowTime;
  if (shown < milliseconds) {
    fTimer.start(int(milliseconds - shown));
    return;
  }
  fTimer.stop();
  close();
}

QString TfmSplash::FallbackText() const {
  return fFallback ? fFallback->text() : QString();
}

void TfmSplash::paintEvent(QPaintEvent* event) {
  TfmBase::paintEvent(event);
  if (fPicture.isNull())
    return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), fPicture);
}

void HideSplash(int milliseconds) {
  if (TfmSplash* splash = TfmSplash::Current())
    splash->Hide(milliseconds);
}
