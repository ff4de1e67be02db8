#pragma once
// The board selection that follows a logon of the real main window (one without
// "-noselectboards", or whose profile proposes no board), answered as it shows, so that a test
// logging on is not held by its modal loop. Every test main with an application
// object installs it; by default it presses OK when OK is enabled (a single market comes with
// its boards chosen) and otherwise Cancel. A test that answers the dialog itself sets OnShown
// (the dialog is TdlgSelectBoards) and puts the default back when done:
//
//   tt_test::TBoardSelectionAnswer::Instance().OnShown = [&](QDialog& dialog) { ... };

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace tt_test {

class TBoardSelectionAnswer : public QObject {
 public:
  static TBoardSelectionAnswer& Instance() {
    static TBoardSelectionAnswer* answer = new TBoardSelectionAnswer(qApp);
    return *answer;
  }

  // OK once it is enabled; Cancel when it stays disabled for ten seconds (on a loaded
  // machine the dialog may take a moment to fill its lists after it shows).
  static void PressOk(QDialog& dialog) { PressOkWithin(&dialog, 100); }
  static void PressOkWithin(const QPointer<QDialog>& dialog, int triesLeft) {
    if (!dialog || !dialog->isVisible())
      return;
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Ok"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("Cancel"));
    if (ok && ok->isEnabled()) {
      ok->click();
    } else if (triesLeft > 0) {
      QTimer::singleShot(100, dialog,
                         [dialog, triesLeft] { PressOkWithin(dialog, triesLeft - 1); });
    } else if (cancel) {
      cancel->click();
    }
  }
  // The default answer again, and the count from zero.
  void Reset() {
    OnShown = PressOk;
    Shown = 0;
  }

  std::function<void(QDialog&)> OnShown = PressOk;
  int Shown = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == u"dlgSelectBoards")
      if (auto* dialog = qobject_cast<QDialog*>(watched)) {
        ++Shown;
        QPointer<QDialog> guarded(dialog);
        // From the dialog's own loop, once it runs.
        QTimer::singleShot(0, dialog, [this, guarded] {
          if (guarded && guarded->isVisible() && OnShown)
            OnShown(*guarded);
        });
      }
    return QObject::eventFilter(watched, event);
  }

 private:
  explicit TBoardSelectionAnswer(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
  }
};

} // namespace tt_test
