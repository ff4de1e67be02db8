/*
 * Keeps the tick of the latest key, mouse, touch or pen event in a filter object that the
 * application owns. LastInputTime calls Install before it reads the stamp, and both the stamp and
 * the current time pass through ToTicks, so the two can be subtracted.
 */
#include "Core/MainForm/IdleMonitor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <cmath>

namespace {

class TInputStamper : public QObject {
 public:
  explicit TInputStamper(QObject* parent) : QObject(parent) {}

  int32_t LastInput = TIdleMonitor::CurrentTime();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      LastInput = TIdleMonitor::CurrentTime();
      break;
    default:
      break;
    }
    // The base returns false, so the event is only noted here and still reaches its receiver.
    return QObject::eventFilter(watched, event);
  }
};

// Owned by the application; gone with it.
QPointer<TInputStamper>& Stamper() {
  // Turns null when the application deletes the filter, so Install can create a new one.
  static QPointer<TInputStamper> stamper;
  return stamper;
}

} // namespace

void TIdleMonitor::Install() {
  QCoreApplication* app = QCoreApplication::instance();
  if (Stamper() || !app)
    return;
  Stamper() = new TInputStamper(app);
  app->installEventFilter(Stamper());
}

int32_t TIdleMonitor::LastInputTime() {
  Install();
  return Stamper() ? Stamper()->LastInput : CurrentTime();
}

int32_t TIdleMonitor::CurrentTime() {
  return ToTicks(Now());
}

int32_t TIdleMonitor::ToTicks(TDateTime value) {
  const double days = std::floor(value.Value);
  const auto msOfDay = int64_t(std::llround((value.Value - days) * kMSecsPerDay));
  const int64_t ticks = int64_t(days) * kMSecsPerDay + msOfDay;
  // Keeps the low 32 bits: 45000.5 days are 3 888 043 200 000 ms and become 1 097 797 120.
  return int32_t(uint32_t(uint64_t(ticks)));
}
