#include "Core/MainForm/zoBaseMainFormAvailability.h"
#include "Core/MainForm/zoBaseMainFormPackets.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

// What the user calls a command's dialog: its caption without the accelerator and the dots.
QString DialogName(const TCustomAction& action) {
  const QString& caption = action.Caption();
  QString name;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // "&&" stands for one "&"; a single one marks the next letter.
    if (caption[i] == u'&' && ++i >= caption.size())
      break;
    name += caption[i];
  }
  while (name.endsWith(u'.'))
    name.chop(1);
  return name.trimmed();
}

QString NeedsDialog(const TCustomAction& action) {
  const QString name = DialogName(action);
  return name.isEmpty() ? QStringLiteral("needs its dialog")
                        : QStringLiteral("needs the %1 dialog").arg(name);
}

// The commands whose execute handler has no body in this program, and what they need.
const QHash<QString, QString>& UnbuiltHandlers() {
  static const QHash<QString, QString> kUnbuilt = {
      {QStringLiteral("ExploreRvsExecute"), QStringLiteral("needs the data explorer window")},
      {QStringLiteral("ViewPurgedOrdersExecute"), QStringLiteral("needs the purged orders dialog")},
      {QStringLiteral("SaveSessionSnapshotExecute"),
       QStringLiteral("needs the session snapshot writer")},
      {QStringLiteral("HelpContentsExecute"), QStringLiteral("needs the help files")},
      {QStringLiteral("HelpSupportExecute"), QStringLiteral("needs the help files")},
      {QStringLiteral("AggTradesChartPrepare"), QStringLiteral("needs the chart window")},
      {QStringLiteral("FoundSecuritiesPrepare"), QStringLiteral("needs the security search")},
      // Without the packet windows installed the services have no packet dialog to show.
      {QStringLiteral("OrderPacketExecute"), QStringLiteral("needs the order packet dialog")},
      {QStringLiteral("MakeAPacket"), QStringLiteral("needs the order packet dialog")},
  };
  return kUnbuilt;
}

// The packet commands, which run once the program has installed the packet windows.
bool IsPacketHandler(const QString& handler) {
  return handler == u"OrderPacketExecute" || handler == u"MakeAPacket";
}

// What the commands whose handler the catalogue leaves to later work need; the rest say only
// that they are not built.
QString PendingNeeds(const QString& handler) {
  static const QHash<QString, QString> kNeeds = {
      {QStringLiteral("ChangePwdExecute"), QStringLiteral("needs the password change dialog")},
      {QStringLiteral("SendMsgExecute"), QStringLiteral("needs the message dialog")},
      {QStringLiteral("MessageViewExecute"), QStringLiteral("needs the message window")},
      {QStringLiteral("BoardTotalsExecute"), QStringLiteral("needs the totals dialog")},
      {QStringLiteral("SecTotalsExecute"), QStringLiteral("needs the totals dialog")},
      {QStringLiteral("OneOrderInfoExecute"), QStringLiteral("needs the order information dialog")},
  };
  return kNeeds.value(handler, QStringLiteral("not built in this version"));
}

// Whether the action runs anything when executed: its own handler, or (a table action) the
// host's execution of its context.
bool HasBody(TCustomAction& action) {
  if (auto* context = dynamic_cast<TRvsContextAction*>(&action))
    return bool(context->OnExecute) || !dynamic_cast<TRvsSimpleAction*>(&action);
  return bool(action.OnExecute);
}

// The table a table window of the action shows, when the session's store lacks it: its name.
QString MissingTable(const TRvsBrowseAction& browse) {
  if (browse.Options().Contains(boLateBinding))
    return {};
  TRvsStore* store = RvsStores()->FindStore(browse.Store());
  if (!store)
    return {};
  for (const QString& table : {browse.Table(), browse.TableToLoad()})
    if (!table.isEmpty() && !store->Tables()->FindTable(table))
      return table;
  return {};
}

} // namespace

QString TCommandAvailability::MissingPart(TContainedAction* action) const {
  TCustomAction* custom = action ? action->AsCustomAction() : nullptr;
  if (!custom)
    return {};
  if (const auto* execute = dynamic_cast<const TRvsExecuteAction*>(custom);
      execute && execute->Options().Contains(eoDialog) && !execute->Transaction().isEmpty() &&
      !fForm.FindDialogClass(execute->Transaction())) {
    return NeedsDialog(*custom);
  }
  const TBaseMainFormActions* catalogue = fForm.ActionCatalogue();
  const TMainFormActionInfo* info = catalogue ? catalogue->ActionInfo(custom->Name()) : nullptr;
  if (!info)
    return {};
  // A dialog opener that finds no class for the active window cannot run either.
  if (catalogue->OpensDialog(custom)) {
    const QString dialog = catalogue->DialogClassOf(custom);
    if (dialog.isEmpty() || !fForm.FindDialogClass(dialog))
      return NeedsDialog(*custom);
  }
  for (auto handler = info->Handlers.cbegin(); handler != info->Handlers.cend(); ++handler)
    if (const auto unbuilt = UnbuiltHandlers().constFind(handler.value());
        unbuilt != UnbuiltHandlers().cend() &&
        !(OrderPacketDialogs() && IsPacketHandler(handler.value())))
      return unbuilt.value();
  if (const QString execute = info->Handlers.value(QStringLiteral("OnExecute"));
      !execute.isEmpty() && PendingMainFormHandlers().contains(execute) && !HasBody(*custom))
    return PendingNeeds(execute);
  if (const auto* browse = dynamic_cast<const TRvsBrowseAction*>(custom))
    if (!MissingTable(*browse).isEmpty())
      return QStringLiteral("the exchange does not provide its table");
  return {};
}

void TCommandAvailability::Update(TContainedAction* action, bool& handled) {
  TCustomAction* custom = action ? action->AsCustomAction() : nullptr;
  if (!custom)
    return;
  const QString missing = MissingPart(action);
  const auto known = fHints.find(custom);
  if (missing.isEmpty()) {
    // Enabled again as it was before it was disabled here; its own update follows.
    if (known != fHints.end()) {
      if (custom->Hint() == known->Shown)
        custom->SetHint(known->Own);
      custom->SetEnabled(true);
      fHints.erase(known);
    }
    return;
  }
  // Its own update still decides whether it shows.
  if (custom->OnUpdate)
    custom->OnUpdate(custom);
  // The status bar shows the part after "|", the tool tip the part before.
  const QString reason = QStringLiteral("Not available: %1").arg(missing);
  THint& hint = fHints[custom];
  if (known == fHints.end() || custom->Hint() != hint.Shown)
    hint.Own = custom->Hint();
  hint.Shown = reason + u'|' + reason;
  custom->SetHint(hint.Shown);
  custom->SetEnabled(false);
  handled = true;
}
