#pragma once
// A main-window port that answers the logon from a script and records what the core showed,
// in order, for tests of the main window's core without widgets.

#include "Core/MainForm/zoBaseMainForm.h"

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

  // The answers of the next board choices, first first: the boards chosen, or an empty
  // entry to cancel. Without an entry left the proposed boards are taken (all when none is
  // proposed).
  std::deque<std::optional<QStringList>> boardChoices;
  // The answer of the change-password dialog.
  bool passwordChanged = false;
  // The answers to the quit question: Yes or No, and the check box.
  bool confirmQuit = true;
  bool dontAskAgain = false;
  // Whether the window shows a splash; the core's closing call is kept in splashClosed.
  bool hasSplash = false;
  std::function<void()> splashClosed;

  // "logon", "error: <message>", "state <n>", "session opened", "close", in order; further
  // "task error: <caption>", "boards <proposed>", "change password",
  // "confirm quit", "splash <ms>", "session closed <abnormal>".
  QStringList events;
  QStringList errors;
  std::vector<TTarvoClientState> states;
  int sessionsOpened = 0;
  int closes = 0;
  // The headlines of the clearing results shown, the clearing signals raised ("" removed),
  // and the update reminders.
  QStringList clearingStates;
  QStringList clearingSignals;
  int updateReminders = 0;
  // What CloseOpenForms reports still open, one entry per call, first first (none left: 0),
  // and the flags of each call ("modal,others" as "10" and so on).
  std::deque<int> openModalForms;
  QStringList closeFormsCalls;
  QStringList taskCaptions;
  QStringList taskTexts;
  QStringList statusTexts;
  // The boards available at each board choice.
  std::vector<QStringList> offeredBoards;
  // What TopLevelForms answers.
  std::vector<QObject*> topLevelForms;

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
  std::vector<QObject*> TopLevelForms() override { return topLevelForms; }
  int CloseOpenForms(bool closeModal, bool closeOthers) override {
    closeFormsCalls << QStringLiteral("%1%2").arg(int(closeModal)).arg(int(closeOthers));
    if (openModalForms.empty())
      return 0;
    const int open = openModalForms.front();
    openModalForms.pop_front();
    return open;
  }
  void ShowTaskError(const QString& caption, const QString& text, const QString&) override {
    taskCaptions << caption;
    taskTexts << text;
    errors << text;
    Record(QStringLiteral("task error: ") + caption);
  }
  void ShowStatusText(const QString& text) override { statusTexts << text; }
  bool ShowSplash(int visibleMs, const std::function<void()>& closed) override {
    if (!hasSplash)
      return false;
    splashClosed = closed;
    Record(QStringLiteral("splash %1").arg(visibleMs));
    return true;
  }
  bool ConfirmQuit(bool& dontAsk) override {
    Record(QStringLiteral("confirm quit"));
    dontAsk = dontAskAgain;
    return confirmQuit;
  }
  bool SelectBoards(QStringList& boards, const QStringList& available) override {
    offeredBoards.push_back(available);
    Record(QStringLiteral("boards ") + boards.join(u','));
    if (boardChoices.empty()) {
      if (boards.isEmpty())
        boards = available;
      return true;
    }
    std::optional<QStringList> answer = std::move(boardChoices.front());
    boardChoices.pop_front();
    if (!answer)
      return false;
    boards = *answer;
    return true;
  }
  bool ChangePassword() override {
    Record(QStringLiteral("change password"));
    return passwordChanged;
  }
  void SessionClosed(bool abnormal) override {
    Record(QStringLiteral("session closed %1").arg(int(abnormal)));
  }

 private:
  void Record(const QString& event) {
    events << event;
    if (onEvent)
      onEvent(event);
  }
};

} // namespace tt_test
