#pragma once
// A main-window port that answers the logon from a script and records what the core showed,
// in order, for tests of the main window's core without widgets.

#include "Core/zoBaseMainForm.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tt_test {

class FakeMainWindowUi : public IMainWindowUi {
 public:
  // The answers of the next logons, first first; an empty entry cancels. Without an entry
  // left the logon is cancelled.
  std::deque<std::optional<TConnectLogon>> logons;
  // Called inside each event, after it was recorded (may be null).
  std::function<void(const QString& event)> onEvent;

  // "logon", "error: <message>", "state <n>", "session opened", "close", in order.
  QStringList events;
  QStringList errors;
  std::vector<TTarvoClientState> states;
  int sessionsOpened = 0;
  int closes = 0;
  // The headlines of the clearing results shown, the clearing signals raised ("" removed),
  // the update reminders and the connect actions started again.
  QStringList clearingStates;
  QStringList clearingSignals;
  int updateReminders = 0;
  int relogons = 0;

  bool AskLogon(TConnectLogon& logon) override {
    Record(QStringLiteral("logon"));
    if (logons.empty())
      return false;
    std::optional<TConnectLogon> answer = std::move(logons.front());
    logons.pop_front();
    if (!answer)
      return false;
    logon = std::move(*answer);
    return true;
  }
  void ShowError(const QString& message) override {
    errors << message;
    Record(QStringLiteral("error: ") + message);
  }
  void ShowConnectionState(TTarvoClientState state) override {
    states.push_back(state);
    Record(QStringLiteral("state %1").arg(int(state)));
  }
  void SessionOpened() override {
    ++sessionsOpened;
    Record(QStringLiteral("session opened"));
  }
  void CloseWindow() override {
    ++closes;
    Record(QStringLiteral("close"));
  }
  void ShowClearingState(const TTarvoJob& job) override {
    clearingStates << job.ErrorClass();
    Record(QStringLiteral("clearing state: ") + job.ErrorClass());
  }
  void ShowClearingSignal(const QString& signal) override {
    clearingSignals << signal;
    Record(QStringLiteral("clearing signal ") + signal);
  }
  void RemindUpdate() override {
    ++updateReminders;
    Record(QStringLiteral("remind update"));
  }
  void Relogon() override {
    ++relogons;
    Record(QStringLiteral("relogon"));
  }

 private:
  void Record(const QString& event) {
    events << event;
    if (onEvent)
      onEvent(event);
  }
};

} // namespace tt_test
