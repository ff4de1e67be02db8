// Order packet files read by the currency edition's packet page rules: client codes split
// out of BROKERREF and CPBROKERREF when the file lacks the client columns, an
// administrator's entries checked against the firms' special users, the trading-account
// firm and the default account filled in. A split client code never exceeds 12 characters,
// a split reference never 14 nor 19 together with its client, and an administrator's loaded
// entry names the valid special user of its firm.
//
// Input: one selector byte (bit 0: an administrator; bit 1: the market knows client codes;
// bit 2: a swap kind), then the tab-separated file.

#include "fuzz/FuzzSupport.h"

#include "Currency/fqBrokerJoin.h"
#include "Currency/fqOrderPacketFrame.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

namespace {

// Gives the trimmed text of a cell; a column the table lacks and a null cell both give an empty
// string, so such a cell counts as length 0 in the checks on the loaded rows.
QString Text(TRvsRecord* record, const char* name) {
  TRvsColumn* column = record->Table()->Columns()->FindColumn(QLatin1String(name));
  return column && !record->GetIsNullC(column) ? VarToStr(record->GetDataC(column)).trimmed()
                                               : QString();
}

// Adds a table whose columns are all text, in the order listed. Rows inserted later give their
// values in that order, and a column added by the caller afterwards comes last.
TRvsTable* Table(TRvsStore& store, const char* name,
                 std::initializer_list<std::pair<const char*, int>> columns) {
  TRvsTable* table = store.Tables()->Add(QLatin1String(name));
  for (const auto& [column, length] : columns)
    table->Columns()->Add(QLatin1String(column), dtChars)->SetLength(length);
  return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Selector 5, for example, sets bits 0 and 2: an administrator loading ORDER_SWAP in a market
  // without client codes. Bits above 2 change nothing.
  const fuzz::TInput input(data, size);
  const bool administrator = input.Selector & 1;
  const bool clientCodes = input.Selector & 2;
  // The store, its tables and the join are built anew for each input, so no row of one packet can
  // affect the next.
  TRvsStore store{QStringLiteral("MAIN")};
  TRvsTable* users = Table(store, "USERS", {{"USERID", 12}, {"FIRMID", 12}, {"STATUS", 1}});
  users->Columns()->Add(QStringLiteral("USERTYPE"), dtInteger);
  users->SetPrimaryKey(QStringLiteral("USERID"));
  // The fourth value goes to USERTYPE, the column added after the three text ones.
  users->Insert({Variant(QStringLiteral("MU0001")), Variant(QStringLiteral("MB0001")),
                 Variant(QStringLiteral("A")), Variant(int32_t(0x200000))});
  TRvsTable* firms = Table(store, "FIRMS", {{"FIRMID", 12}, {"EXCHANGE", 4}});
  firms->SetPrimaryKey(QStringLiteral("FIRMID"));
  firms->Insert({Variant(QStringLiteral("MB0001")), Variant(QStringLiteral("QLPZ"))});
  TRvsTable* trdacc = Table(store, "TRDACC", {{"TRDACCID", 12}, {"FIRMID", 12}, {"TYPE", 1}});
  trdacc->Insert({Variant(QStringLiteral("MB0001TA0001")), Variant(QStringLiteral("MB0001")),
                  Variant(QStringLiteral("D"))});
  // The client and reference columns are 20 wide, more than the 12 and 14 allowed after a split,
  // so the column lengths do not themselves impose the limits checked below.
  TRvsTable* packet = Table(store, "SYS_PKT_ORDER",
                            {{"SECBOARD", 4},
                             {"SECCODE", 12},
                             {"BUYSELL", 1},
                             {"MKTLIMIT", 1},
                             {"ACCOUNT", 12},
                             {"USERFIRMID", 12},
                             {"TRDACCFIRMID", 12},
                             {"CLIENTCODE", 20},
                             {"BROKERREF", 20},
                             {"CPCLIENTCODE", 20},
                             {"CPBROKERREF", 20},
                             {"SYS_ENTRYSTATUS", 1}});
  TCurrencyBrokerJoin join;
  ConnectBrokerJoin(join, &store, false, false, QString());
  TOrderPacketEnvironment environment;
  // The flags are captured by value, the join and the store by reference, so both must outlive the
  // rules that call these functions.
  environment.IsAdministrator = [administrator] { return administrator; };
  environment.Junction = [&join]() -> TUserFirmJunction* { return &join; };
  environment.OwnFirm = [] { return QStringLiteral("MB0001"); };
  environment.ClientCodes = [clientCodes] { return clientCodes; };
  environment.Store = [&store] { return &store; };
  {
    // The inner block ends the rules' life before the join they reach through the environment is
    // disconnected.
    TCurrencyOrderPacketRules rules(input.Selector & 4 ? QStringLiteral("ORDER_SWAP")
                                                       : QStringLiteral("ORDER"),
                                    QString(), QString(), environment);
    rules.SetupGrid(packet);
    rules.SetupColumns({});
    FormatSettings settings = FormatSettings::Invariant();
    try {
      // Every question is answered yes and every message dropped, so a load never waits for a
      // user. The three import errors are accepted outcomes; any other exception escapes and ends
      // the run. Rows already in the table after an import error are still checked.
      rules.LoadPacket(
          input.Bytes(), QStringLiteral("packet.txt"), 2, settings, nullptr, mktAnything,
          [](const QString&) { return int(kAnswerYes); }, [](const QString&) {});
    } catch (const EImportFileError&) {
    } catch (const EImportLineError&) {
    } catch (const EImportColumnError&) {
    }
    for (int i = 0; i < packet->Records()->Count(); ++i) {
      TRvsRecord* row = packet->Records()->Records(i);
      for (const auto& [client, reference] :
           {std::pair{"CLIENTCODE", "BROKERREF"}, std::pair{"CPCLIENTCODE", "CPBROKERREF"}}) {
        // Each pair has its own answer, since one reference may be split while the other is not.
        const bool split = client == QLatin1String("CLIENTCODE") ? rules.SplitsBrokerRef()
                                                                 : rules.SplitsCpBrokerRef();
        // Without a split the limits do not apply to the pair, so its lengths are not checked.
        if (!split)
          continue;
        fuzz::Expect(Text(row, client).size() <= 12, "a split client code is too long");
        fuzz::Expect(Text(row, reference).size() <= 14, "a split reference is too long");
        // The two separate limits would allow 12 + 14 = 26 characters, so the sum needs its own
        // check: a client code of 12 leaves at most 7 for the reference.
        fuzz::Expect(Text(row, client).size() + Text(row, reference).size() <= 19,
                     "a split client and reference exceed 19 characters");
      }
      // The join must still be connected here. A user it accepts comes back unchanged, so any
      // difference means the row holds a name the lookup would replace.
      if (administrator)
        fuzz::Expect(join.GetValidUser(Text(row, "USERFIRMID")) == Text(row, "USERFIRMID"),
                     "an administrator's entry names another user");
    }
  }
  DisconnectBrokerJoin(join);
  return 0;
}
