/*
 * Stands between Qt's event delivery and the widgets: the constructor installs the services,
 * notify sees each event, and the destructor withdraws the services. A ShortcutOverride is
 * delivered first and its answer kept in fOverride; the KeyPress after it uses up that answer in
 * DispatchKey, which leaves the key to the widget or offers it to the dispatcher. A key the
 * dispatcher declines goes on to normal Qt delivery.
 */
#include "Platform/Ui/Application.h"

#include "Platform/Rtl/TaskDialogService.h"
#include "Platform/Ui/ExceptionReport.h"
#include "Platform/Ui/InputAdapter.h"
#include "Platform/Ui/QtServices.h"
#include "Platform/Ui/QtTaskDialogs.h"
#include "Platform/Ui/ShortcutDispatcher.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMetaEnum>

namespace {

QString DescribeDelivery(const QObject* receiver, const QEvent* event) {
  QString where = receiver != nullptr ? QString::fromLatin1(receiver->metaObject()->className())
                                      : QStringLiteral("no receiver");
  if (receiver != nullptr && !receiver->objectName().isEmpty())
    where += QStringLiteral(" \"%1\"").arg(receiver->objectName());
  // An event type without an enum name is shown by number: a custom type 1001 ends the text with
  // ", 1001".
  if (event != nullptr) {
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    where += QStringLiteral(", ") +
             (type != nullptr ? QString::fromLatin1(type) : QString::number(event->type()));
  }
  return where;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The QApplication base is complete by now, which InstallQtServices checks for.
  InstallQtServices();
  ShortcutDispatcher::TrackParentChanges(true);
  // The replaced service is kept so that the destructor can put it back.
  fPreviousDialogs = SetTaskDialogService(std::make_unique<TQtTaskDialogService>());
}

TApplication::~TApplication() {
  ShortcutDispatcher::TrackParentChanges(false);
  SetTaskDialogService(std::move(fPreviousDialogs));
  // The Qt services must not outlive the application they read.
  SetScreens(nullptr);
  SetTextMeasurer(nullptr);
  SetClipboard(nullptr);
  SetModifierKeys(nullptr);
  SetCursorService(nullptr);
}

TApplication* TApplication::Instance() {
  return dynamic_cast<TApplication*>(QCoreApplication::instance());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // Delivery comes first, since isAccepted() holds the widget's answer only afterwards.
      const bool result = QApplication::notify(receiver, event);
      const auto* key = static_cast<const QKeyEvent*>(event);
      fOverride = {key->key(), key->modifiers(), event->isAccepted(), true};
      return result;
    }
    case QEvent::KeyPress:
      // Qt also sends a key press to the QWindow before the widget; the cast keeps that delivery
      // from spending the stored answer.
      if (auto* widget = qobject_cast<QWidget*>(receiver))
        if (DispatchKey(widget, *static_cast<QKeyEvent*>(event)))
          return true;
      break;
    case QEvent::ParentChange:
      ShortcutDispatcher::ParentChanged();
      break;
    case QEvent::ActionAdded:
      if (auto* menu = qobject_cast<QMenu*>(receiver))
        ActionUpdater::WatchMenu(menu);
      break;
    default:
      break;
    }
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException(receiver, DescribeDelivery(receiver, event));
    return false;
  }
}

bool TApplication::DispatchKey(QWidget* receiver, QKeyEvent& event) {
  // The override answer belongs to this press when it was about the same key: Qt asks the
  // focus object just before it sends the press.
  bool claimed = false;
  if (fOverride.Valid && fOverride.Key == event.key() && fOverride.Modifiers == event.modifiers()) {
    claimed = fOverride.Claimed;
  } else {
    // A press that came without an override question (sent straight to the widget): ask.
    QKeyEvent probe(QEvent::ShortcutOverride, event.key(), event.modifiers(), event.text(),
                    event.isAutoRepeat(), ushort(event.count()));
    // A key event starts out accepted, so without this an indifferent widget would seem to claim
    // the key.
    probe.ignore();
    // Calls the base directly, so the probe does not overwrite fOverride.
    QApplication::notify(receiver, &probe);
    claimed = probe.isAccepted();
  }
  fOverride.Valid = false;
  if (claimed)
    return false;
  // Keys pressed in a popup, such as an open menu, stay with it.
  QWidget* window = receiver->window();
  if (window->windowType() == Qt::Popup)
    return false;
  return ShortcutDispatcher::Dispatch(receiver, KeyInputOf(event));
}
