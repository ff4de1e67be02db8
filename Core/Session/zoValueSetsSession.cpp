#include "Core/Session/zoValueSetsSession.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Core/ValueSets/zoBaseMainFormValueSets.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QDebug>
#include <QSet>

#include <exception>

namespace {

// The program-wide settings manager, or null while none is installed (a main window built
// without an edition's start-up keeps its value sets in memory only).
TTarvoSettingsManager* InstalledSettings() {
  try {
    return SettingsManager();
  } catch (const Exception&) {
    return nullptr;
  }
}

// The board codes of the session's "BOARDS" table; empty without the table or its rows.
QSet<QString> SessionBoards(TUlsoManager& ulso) {
  QSet<QString> boards;
  TRvsTable* table = ulso.FindRvsTable(QStringLiteral("BOARDS"));
  TRvsColumn* id = table ? table->Columns()->FindColumn(QStringLiteral("BOARDID")) : nullptr;
  if (!id)
    return boards;
  TRvsTableRecordList* rows = table->Records();
  for (int i = 0; i < rows->Count(); ++i)
    boards.insert(VarToStr(rows->Records(i)->GetDataC(id)).trimmed());
  return boards;
}

QString SecuritiesTableName(TUlsoManager& ulso) {
  TTarvoIface* model = ulso.Principal() ? ulso.Principal()->Market() : nullptr;
  if (model && model->SecTable && model->SecTable->RvsTable)
    return model->SecTable->RvsTable->Name();
  return QStringLiteral("SECURITIES");
}

// The flags of the session's tables; a table whose flag column cannot take them keeps its
// rows as they are.
void UpdateFlags(TUlsoManager& ulso) {
  try {
    ulso.UpdateValueSetFlags();
  } catch (const std::exception& e) {
    qWarning().noquote() << "The value-set flags are not kept:" << e.what();
  }
}

void ReadSets(TValueSets& sets, TTarvoDatasets* datasets) {
  if (!datasets) {
    sets.Load(nullptr);
    return;
  }
  const TXmlNode root = datasets->Root();
  sets.Load(&root);
}

// The user a logon gave the settings manager; empty while it gave none.
QString& LogonUser() {
  static QString user;
  return user;
}

} // namespace

TTarvoDatasets* UserDatasets(const QString& user) {
  TTarvoSettingsManager* settings = user.isEmpty() ? nullptr : InstalledSettings();
  if (!settings)
    return nullptr;
  // A user the settings manager's owner chose otherwise is kept, and another user's data
  // sets are neither read nor written.
  QString& logonUser = LogonUser();
  try {
    if (settings->UserID() != user) {
      if (!settings->UserID().isEmpty() && settings->UserID() != logonUser)
        return nullptr;
      settings->SetUserID(user);
      logonUser = user;
    }
    return settings->Datasets();
  } catch (const Exception& e) {
    qWarning().noquote() << "The data sets of" << user << "cannot be read:" << e.Message();
    return nullptr;
  }
}

bool ProfileUsesValueSets() {
  TTarvoSettingsManager* settings = InstalledSettings();
  const auto* profile = settings ? dynamic_cast<const TKQProfile*>(settings->Profile()) : nullptr;
  return !profile || profile->UseValueSets;
}

void OpenSessionValueSets(TValueSets& sets, TUlsoManager& ulso, const QString& user,
                          std::function<void(TValueSets&)> announce) {
  try {
    if (sets.Count() == 0)
      RegisterDefaultValueSets(sets, SecuritiesTableName(ulso));
    try {
      ReadSets(sets, UserDatasets(user));
    } catch (const std::exception& e) {
      // Content the sets cannot take leaves them empty rather than refusing the session.
      qWarning().noquote() << "The data sets of" << user << "are not used:" << e.what();
      for (int i = 0; i < sets.Count(); ++i)
        sets.GetByIndex(i)->Clear(false);
      sets.ClearModified();
    }
    // Lists of boards the session does not know are left out of this session; the file
    // keeps them until the user changes the sets.
    const QSet<QString> boards = SessionBoards(ulso);
    if (!boards.isEmpty() &&
        DropUnknownBoards(sets, [&](const QString& board) { return boards.contains(board); }) > 0)
      sets.ClearModified();
  } catch (const std::exception& e) {
    qWarning().noquote() << "The value sets are not registered:" << e.what();
  }
  sets.OnChange = [&ulso, user, announce = std::move(announce)](TValueSets* changed) {
    if (!changed->Modified())
      return;
    const TValueSetsChange change = ValueSetsChanged(*changed, ProfileUsesValueSets());
    if (change.RefreshFlags)
      UpdateFlags(ulso);
    if (announce)
      announce(*changed);
    SaveSessionValueSets(*changed, user);
  };
  ulso.SetValueSets(&sets, ProfileUsesValueSets());
  UpdateFlags(ulso);
}

bool SaveSessionValueSets(TValueSets& sets, const QString& user) {
  if (!sets.Modified() || sets.Count() == 0)
    return false;
  TTarvoDatasets* datasets = UserDatasets(user);
  if (!datasets || !datasets->CanSave(false))
    return false;
  TXmlNode root = datasets->Root();
  sets.Save(root);
  datasets->Save();
  return true;
}

void ApplyConnectValueSetsRule(bool lastUsedLayout, const QString& user) {
  TTarvoDatasets* datasets = UserDatasets(user);
  TTarvoSettingsManager* settings = datasets ? InstalledSettings() : nullptr;
  auto* profile = settings ? dynamic_cast<TKQProfile*>(settings->Profile()) : nullptr;
  if (!profile)
    return;
  if (!lastUsedLayout)
    profile->UseValueSets = false;
  // Sets an administrator keeps for the user always apply.
  if (datasets->ReadOnly())
    profile->UseValueSets = true;
}

void ClearLogonSettingsUser() {
  TTarvoSettingsManager* settings = InstalledSettings();
  QString& logonUser = LogonUser();
  if (!settings || logonUser.isEmpty())
    return;
  const QString user = logonUser;
  logonUser.clear();
  if (settings->UserID() != user)
    return;
  try {
    settings->SetUserID(QString());
  } catch (const Exception& e) {
    qWarning().noquote() << "The settings of" << user << "are not saved:" << e.Message();
  }
}
