/*
 * Supplies the packet windows with the currency edition's three hooks, bundled in the value
 * CurrencyEditionPackets returns. AddCurrencyKinds turns the main window's packet kinds into
 * registered TOrderPacket objects, each over a packet table in the main store. The other two work
 * on one record: its board and security give the order types it allows, and a packet entry has its
 * provision calculated by the main window. All three cast the base form to TfmMain; with another
 * form they add nothing, return an empty list or leave the entry alone.
 */
#include "Currency/fqOrderPackets.h"

#include "Base/zoAccessManager.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Packets/zoOrderPackets.h"
#include "Core/Packets/zoPacketTables.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqMainRules.h"
#include "Currency/fqOrderPacketFrame.h"
#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

// The dialog that accepts the kinds' deals into a packet, by its registered name.
const QString kCurrencyAcceptDialog = QStringLiteral("TdlgAcceptPacket");

// Trading accounts and settle codes: the columns a session lacks are not shown anyway.
constexpr uint32_t kAllInterfaceFlags = 2 | 4;

// A table without the column gives an empty text, not an error.
QString Text(TRvsRecord* record, const char* name) {
  TRvsColumn* column = record->Table()->Columns()->FindColumn(QLatin1String(name));
  return column ? VarToStr(record->GetDataC(column)).trimmed() : QString();
}

void AddCurrencyKinds(TfmBaseMain& form, TOrderPacketManager& registry) {
  auto* main = dynamic_cast<TfmMain*>(&form);
  TRvsStore* store = form.MainStore();
  TUlsoManager* ulso = form.Ulso();
  if (!main || !store || !ulso)
    return;
  // A name with no context action in the catalogue counts as accessible, so only an action that
  // exists can be refused here.
  const auto accessible = [&form](const QString& name) {
    TBaseMainFormActions* catalogue = form.ActionCatalogue();
    auto* action =
        catalogue ? dynamic_cast<TRvsContextAction*>(catalogue->FindAction(name)) : nullptr;
    return !action || form.ActionAccessible(action, mktAnything);
  };
  for (const TOrderPacketKind& kind : main->GetOrderPackets(kAllInterfaceFlags, accessible)) {
    // The table is ensured before the kind that names it is registered.
    EnsurePacketTable(*store, ulso->FindTransaction(kind.Transaction), kind.PacketTable,
                      SupportedMarketCount() > 1);
    // The kind's copy action seeds entries made from own orders, its accept action those
    // that accept other participants' orders.
    TBaseMainFormActions* catalogue = form.ActionCatalogue();
    const auto contextAction = [catalogue](const QString& name) {
      return catalogue && !name.isEmpty()
                 ? dynamic_cast<TRvsContextAction*>(catalogue->FindAction(name))
                 : nullptr;
    };
    TRvsContextAction* accept = contextAction(kind.AcceptAction);
    // From here to the end of the loop body this name hides the TRvsStore pointer above, so work
    // on the tables has to come before it.
    TRvsContextAction* store = contextAction(kind.CopyAction);
    // An action that was not found leaves its pointer null and its dialog name empty, so a kind
    // names no dialog without the action that belongs to it.
    registry.Add(kind.Id, std::make_unique<TOrderPacket>(ConstValue(kind.CaptionKey),
                                                         kind.Transaction, kind.PacketTable,
                                                         kind.DialogClass, QString(), accept, store,
                                                         accept ? kCurrencyAcceptDialog : QString(),
                                                         store ? kStorePacketDialog : QString(),
                                                         kind.Fields, kOrderPacketFrame));
  }
}

QStringList CurrencyRecordOrderTypes(TfmBaseMain& form, TRvsRecord* record) {
  auto* main = dynamic_cast<TfmMain*>(&form);
  TUlsoManager* ulso = form.Ulso();
  TTarvoIface* market = ulso ? ulso->Market() : nullptr;
  if (!main || !market)
    return {};
  const QString board = Text(record, "SECBOARD");
  // The blank stays when the market does not find the security or its INSTRTYPE is empty.
  // Otherwise the first character counts, so "W" gives 'W'.
  QChar instrType = QLatin1Char(' ');
  if (TRvsRecord* security = market->FindSecurity(board, Text(record, "SECCODE"))) {
    const QString type = Text(security, "INSTRTYPE");
    if (!type.isEmpty())
      instrType = type.front();
  }
  QStringList list;
  main->EnumOrderTypes(list, market->GetBoardOrderMethods(board, 0), instrType);
  return list;
}

void CurrencyPacketProvision(TfmBaseMain& form, TRvsRecord* entry) {
  if (auto* main = dynamic_cast<TfmMain*>(&form))
    main->CalculateOrderPacketProvision(entry);
}

} // namespace

TEditionPackets CurrencyEditionPackets() {
  return {AddCurrencyKinds, CurrencyRecordOrderTypes, CurrencyPacketProvision};
}
