#pragma once
// The sessions of the session facade: one entry per connection (the trading engine "KQ", the
// clearing engine "RE", the gateways), each tying a session client to the store it fills and
// its executor; the first entry is the master session. Beside it the observer of a session's
// users table and the small routines other parts call: the job error dialog, the trading
// system's language letter and qualified names. GUI thread only.

#include "Core/Session/zoJxt.h"

#include <QString>

#include <memory>
#include <vector>

class TRvsRecord;
class TRvsStore;

class TUlsoSessionCoordinator {
 public:
  class TUlsoSession {
   public:
    // The entry owns the executor; the client and the store belong to the facade.
    TUlsoSession(TJxtClient* client, TRvsStore* store, std::unique_ptr<IJxtExecutor> executor)
        : Client(client), Store(store), Executor(std::move(executor)) {}
    TJxtClient* Client;
    TRvsStore* Store;
    std::unique_ptr<IJxtExecutor> Executor;
  };

  void Add(std::unique_ptr<TUlsoSession> session);
  // The client of the first session whose client has the code; null when none has.
  TJxtClient* Find(const QString& id) const;
  // Find, or EJxtError "UlsoSessionCoordinator: session %s is not found".
  TJxtClient* Get(const QString& id) const;
  std::vector<TJxtClient*> Clients() const;
  // The first session's client; EJxtError when there is no session.
  TJxtClient* Master() const;
  const std::vector<std::unique_ptr<TUlsoSession>>& Sessions() const { return fSessions; }

 private:
  std::vector<std::unique_ptr<TUlsoSession>> fSessions;
};

// Watches the users table of a session: the logged-on user's row drives the heartbeat of the
// master session's worker (when the table supports the cancel-on-disconnect monitor) and the
// client's session identifier.
class TUsersObserver {
 public:
  explicit TUsersObserver(TJxtClient* client) : fClient(client) {}
  // Whether the users table must be kept refreshed for this observer.
  bool Required() const;
  // A row of the users table was added or changed.
  void RowUpdated(TRvsRecord* row);

 private:
  TJxtClient* fClient;
};

// Shows a finished job's result: its message for codes 0, -8 and -18 (the summary of a
// multi-reply transaction after the first line goes to `details`), otherwise its error
// details, unless it was cancelled silently (-102).
void ShowJobError(TTarvoJob* job, QString& details);
// The trading system's language letter for the user's interface language: "KqLanguage" in the
// section "JXTConsts" of the language pack; null when the pack has none.
QChar KQLanguage();
// "KQ:ORDERS": a session's code and a table or transaction name.
QString QualifiedName(const QString& sessionId, const QString& name);
