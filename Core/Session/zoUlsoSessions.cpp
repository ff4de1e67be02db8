/*
 * Keeps the list of sessions, follows the logged-on user's row in a session's users table and
 * turns a finished job into a dialog. The order of addition matters: the front entry is the
 * master, and a look-up by code returns the first match. The observer keeps only its client and
 * finds the users table through the client's model on every call, so it copes with a model that is
 * not there yet.
 */
#include "Core/Session/zoUlsoSessions.h"

#include "Base/TaskDialogs.h"
#include "Core/Connection/zoJxtTables.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/Translate.h"

void TUlsoSessionCoordinator::Add(std::unique_ptr<TUlsoSession> session) {
  fSessions.push_back(std::move(session));
}

TJxtClient* TUlsoSessionCoordinator::Find(const QString& id) const {
  for (const auto& session : fSessions)
    if (session->Client && session->Client->ID() == id)
      return session->Client;
  return nullptr;
}

TJxtClient* TUlsoSessionCoordinator::Get(const QString& id) const {
  if (TJxtClient* client = Find(id))
    return client;
  throw EJxtError(QStringLiteral("UlsoSessionCoordinator: session %1 is not found").arg(id),
                  QStringLiteral("TUlsoSessionCoordinator.Get"));
}

std::vector<TJxtClient*> TUlsoSessionCoordinator::Clients() const {
  std::vector<TJxtClient*> clients;
  clients.reserve(fSessions.size());
  // An entry without a client stays in the result as null, so positions match those of Sessions().
  for (const auto& session : fSessions)
    clients.push_back(session->Client);
  return clients;
}

TJxtClient* TUlsoSessionCoordinator::Master() const {
  if (fSessions.empty())
    throw EJxtError(QStringLiteral("UlsoSessionCoordinator: there is no master session"),
                    QStringLiteral("TUlsoSessionCoordinator.Master"));
  return fSessions.front()->Client;
}

// ---- users observer

namespace {

TTarvoMessage* UsersTable(TJxtClient* client) {
  return client->Market() ? client->Market()->Tables.FindByType(tttUsers) : nullptr;
}

} // namespace

bool TUsersObserver::Required() const {
  TTarvoMessage* users = UsersTable(fClient);
  if (!users || !users->RvsTable || !fClient->Store())
    return false;
  const TUsersTable table(fClient->Store(), users->RvsTable, true);
  // On the main system, monitor support is enough by itself, even before the user's row has
  // arrived; otherwise that row must already be in the table.
  if (fClient->IsMainSystem() && table.CodMonitorSupported())
    return true;
  return table.cUserID && table.FindUser(fClient->UserId()) != nullptr;
}

void TUsersObserver::RowUpdated(TRvsRecord* row) {
  TTarvoMessage* users = UsersTable(fClient);
  if (!row || !users || !users->RvsTable || !fClient->Store())
    return;
  const TUsersTable table(fClient->Store(), users->RvsTable, true);
  if (!table.cUserID)
    return;
  const TRvsRecordHelper helper(row);
  // Only the stored value is trimmed: "U01  " matches the user "U01".
  if (helper.AsString(table.cUserID).trimmed() != fClient->UserId())
    return;
  // Set on each update of the row, so the heartbeat is switched off as well as on.
  if (fClient->IsMainSystem() && fClient->IsMaster() && table.CodMonitorSupported())
    fClient->Thread()->SetHeartbeatNeeded(table.CodMonitorActivated(row));
  if (table.cSessionUID) {
    const QString uid = helper.AsString(table.cSessionUID).trimmed();
    // A blank identifier leaves the client's current one in place.
    if (!uid.isEmpty())
      fClient->SetSessionUID(uid);
  }
}

// ---- routines

void ShowJobError(TTarvoJob* job, QString& details) {
  const int32_t code = job->ErrorCode();
  if (code == jxtOk || code == jxtErrTradingSystem || code == jxtErrTsRejected) {
    QString message = job->ErrorMsg();
    const auto* execute =
        job->JobType() == tjtExecute ? static_cast<const TTarvoExecuteJob*>(job) : nullptr;
    if (execute && execute->MultiReply()) {
      // The line break moves along with the tail: "2 accepted\nOrder 7" shows "2 accepted" and
      // appends "\nOrder 7" to the details, apart from any text already there.
      const qsizetype at = message.indexOf(QLatin1Char('\n'));
      if (at >= 0) {
        details += message.mid(at);
        message = message.left(at).trimmed();
      }
    }
    ShowTaskDialog(nullptr, message, job->Success() ? zoInformation : zoError, {mrOk}, 0, mrOk,
                   nullptr, details);
    return;
  }
  // A cancelled job that is not silent goes on to the error dialog below.
  if (code == tarvoJobCancelled && job->Silent())
    return;
  // The error class is the dialog's main text, so an identical message is not repeated in the
  // details.
  if (job->ErrorMsg() != job->ErrorClass()) {
    if (!details.isEmpty())
      details += QStringLiteral("\r\n\r\n");
    details += job->ErrorMsg();
  }
  ShowTaskDialog(nullptr, job->ErrorClass(), zoError, {mrOk}, 0, mrOk, nullptr,
                 details + QStringLiteral("\r\n\r\n") + job->ErrorDetails());
}

QChar KQLanguage() {
  const QString letter = Translator().Translate(u"JXTConsts", u"KqLanguage");
  // front() needs a non-empty string, hence the test.
  return letter.isEmpty() ? QChar() : letter.front();
}

QString QualifiedName(const QString& sessionId, const QString& name) {
  return sessionId + QLatin1Char(':') + name;
}
