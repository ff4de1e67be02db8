/*
 * Fills store tables with boards, securities, firms and accounts, installs a fake port as the
 * default manager of TdlgBaseKQ, and creates dialogs over that data. The constructor does the
 * filling, so a test body only calls Open, which passes the chosen board, security and side to the
 * dialog as parameters. Keys and Codes then read back what a combo lists. The manager is a static
 * setting that points into the fixture, so it is set at the start of construction and cleared
 * before the port is destroyed.
 */
#pragma once
// The deal dialogs over real store tables and the fake facade: boards that take negotiated
// deals (CNGD, and SPEC, WAPS and OTCT of the board groups), plain, fixing and swap
// securities on them, two firms with their trading accounts, and the facade's transactions
// with the fields a test chooses.
//
//   struct MyTest : tt_test::NegdealDialogFixture {};
//   auto dialog = Open<TdlgTransNegdealSwap>(meta, "CNGD", "USD000TODTOM");

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"

#include <QHash>

#include <gtest/gtest.h>

#include <memory>

namespace tt_test {

// The facade's transactions with the fields of `Fields` (none for any other).
class TNegdealDialogPort : public TFakeElemPort {
 public:
  QStringList TransactionFields(const QString& name) const override { return Fields.value(name); }
  QHash<QString, QStringList> Fields;
};

struct NegdealDialogFixture : ::testing::Test {
  // The members already exist here, with the tables built over the store. Each table gets its
  // columns and key before its first row, because the values of a row follow the order of the
  // columns.
  NegdealDialogFixture() {
    RegisterFixedVariantType();
    TdlgBaseKQ::SetDefaultManager(&port, nullptr);
    const QStringList deal{
        QStringLiteral("SECBOARD"), QStringLiteral("SECCODE"),  QStringLiteral("BUYSELL"),
        QStringLiteral("PRICE"),    QStringLiteral("QUANTITY"), QStringLiteral("ACCOUNT"),
        QStringLiteral("CPFIRMID"), QStringLiteral("MATCHREF"), QStringLiteral("SETTLECODE")};
    // The nine deal fields plus three more make twelve. A swap transaction shares the list of its
    // plain counterpart, so a field added to either list reaches both.
    const QStringList complex =
        deal + QStringList{QStringLiteral("CPACCOUNT"), QStringLiteral("CPBROKERREF"),
                           QStringLiteral("CPCLIENTCODE")};
    port.Fields = {
        {QStringLiteral("ORDER"), {QStringLiteral("ACCOUNT"), QStringLiteral("CLIENTCODE")}},
        {QStringLiteral("NEGDEAL"), deal},
        {QStringLiteral("NEGDEAL_SWAP"), deal},
        {QStringLiteral("COMPLEX_NEGDEAL"), complex},
        {QStringLiteral("COMPLEX_NEGDEAL_SWAP"), complex}};
    // CETS alone gets 1, the other four boards 4. The comparison goes through QLatin1String
    // because comparing two char pointers would compare addresses.
    for (const char* board : {"CNGD", "SPEC", "WAPS", "OTCT", "CETS"})
      port.OrderMethods[QString::fromLatin1(board)] = QLatin1String(board) == "CETS" ? 1u : 4u;
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    for (const char* board : {"CETS", "CNGD", "OTCT", "SPEC", "WAPS"})
      boards.Row({board, board});
    // The four columns added here take the last four values of the row in Sec: type, 4, 0.0001 and
    // fixing. A column added or moved here needs the same change there.
    secs.CurrencyPairColumns()
        .Chars("INSTRTYPE", 1)
        .Column("DECIMALS", dtInteger)
        .Column("MINSTEP", dtDouble)
        .Column("FIXINGDATE", dtDouble)
        .Key("SECBOARD,SECCODE");
    // The key joins board and code, so both codes can repeat on all five boards, which gives ten
    // rows.
    for (const char* board : {"CETS", "CNGD", "OTCT", "SPEC", "WAPS"}) {
      Sec(board, "USD000UTSTOM", "TOM", "C", Variant::Null());
      Sec(board, "USD000TODTOM", "TDTM", "W", Variant::Null());
    }
    // The only row with a fixing value that is not null, and it exists on CNGD alone.
    Sec("CNGD", "USDFIX_TOM", "FIX", "C", Variant(2.0));
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Column("TYPE", dtInteger).Key("FIRMID");
    firms.Row({"MB0001", "Demo Bank", int32_t(1)}).Row({"MB0002", "Second Bank", int32_t(1)});
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Chars("BANKACCID", 12).Chars("CLEARINGBANKACCID", 12).Chars("TRDACCTYPE", 1);
    accounts.Chars("FIRSTLEVEL", 1).Key("TRDACCID");
    accounts.Row({"MB0001TA0001", "MB0001", "Own", "MB0001BA0001", "", "O", "Y"});
    accounts.Row({"MB0001TA0002", "MB0001", "Clients", "MB0001BA0002", "", "C", "Y"});
    accounts.Row({"MB0002TA0001", "MB0002", "Own", "MB0002BA0001", "", "O", "Y"});
  }
  // Runs before the members are destroyed, so the static manager does not keep a pointer to a dead
  // port.
  ~NegdealDialogFixture() override { TdlgBaseKQ::SetDefaultManager(nullptr, nullptr); }

  void Sec(const char* board, const char* code, const char* suffix, const char* type,
           const Variant& fixing) {
    secs.Row({board, code, code, true, 2.0, "USD", "RUB", "USD/RUB", suffix, type, int32_t(4),
              0.0001, fixing});
  }
  // The dialog of `meta` made and shown on `board` `security` (none when empty).
  template <class D>
  std::unique_ptr<D> Open(const TTransDialogMeta& meta, const char* board, const char* security,
                          TDialogMode mode = dmEnter, const char* side = nullptr) {
    // The cast gives null when Create returns a class other than D. EXPECT is used because ASSERT
    // cannot return from a function with a result, so the caller still gets the null pointer.
    std::unique_ptr<D> dialog(
        dynamic_cast<D*>(TdlgBaseTransaction::Create(meta, nullptr, &store, mode)));
    EXPECT_NE(dialog, nullptr);
    if (!dialog)
      return dialog;
    dialog->SaveLastUsedParams = false;
    // Board and security are dereferenced and must not be null; an empty string leaves the
    // parameter out. For the side, null leaves it out and an empty string is put as a value.
    TRvsParams params;
    if (*board)
      params.Put(QStringLiteral("SECBOARD"), Variant(QString::fromLatin1(board)));
    if (*security)
      params.Put(QStringLiteral("SECCODE"), Variant(QString::fromLatin1(security)));
    if (side)
      params.Put(QStringLiteral("BUYSELL"), Variant(QString::fromLatin1(side)));
    dialog->RestoreParams(&params);
    return dialog;
  }
  static QStringList Keys(TTransLookupCombo* combo) {
    QStringList keys;
    for (int i = 0; i < combo->RowCount(); ++i)
      keys << VarToStr(combo->Model().RecordKey(combo->Row(i))).trimmed();
    return keys;
  }
  // The security codes the combo lists.
  static QStringList Codes(TTransLookupCombo* combo) {
    QStringList codes;
    for (int i = 0; i < combo->RowCount(); ++i)
      codes << VarToStr(combo->Row(i)->GetDataN(QStringLiteral("SECCODE"))).trimmed();
    return codes;
  }

  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TNegdealDialogPort port;
  // Declared ahead of the tables, which take it by reference, and so destroyed after them.
  TRvsStore store{QStringLiteral("IFACE")};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};
  TFixtureTable firms{store, "FIRMS"};
  TFixtureTable accounts{store, "TRDACC"};
};

} // namespace tt_test
