/*
 * Checks the helper classes that give typed access to a store's tables, columns and records. A
 * named helper registers its table and column names in its constructor and then binds, which fills
 * its column pointers or throws. The record helper is read against one filled and one empty row,
 * so that each default has a counterpart. The last test resolves a key to another table's text
 * through a column helper, a record helper and a lookup column.
 */
#include "TablesFixture.h"

#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsLookups.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

#include <gtest/gtest.h>

namespace {

// The names are registered first and resolved together by Bind, so a new Field or Property call
// belongs above it. The name lists hold alternatives: neither SECS_OLD, LOTSIZE nor BOARD exists
// in the fixture, so binding has to go on to the next name.
class TSecsHelper : public TNamedTableHelper {
 public:
  TRvsColumn* fCode = nullptr;
  TRvsColumn* fName = nullptr;
  TRvsColumn* fLot = nullptr;
  TRvsColumn* fBoard = nullptr;

  TSecsHelper(TRvsStore* store, bool optional, TRvsColumn* preset = nullptr)
      : TNamedTableHelper(store, nullptr, optional) {
    // Set before Bind, which leaves a column pointer that is already filled as it is.
    fName = preset;
    TableNames(QStringLiteral("TSecsHelper"), QStringLiteral("SECS_OLD; SECURITIES"));
    Field(&fCode, QStringLiteral("SECCODE"));
    Field(&fName, QStringLiteral("SHORTNAME"));
    // The last argument makes the column optional: with no match the pointer stays null and the
    // constructor does not throw.
    Field(&fLot, QStringLiteral("LOTSIZE,LOT"), true);
    // Binds through a getter and a setter instead of a pointer's address.
    Property([this] { return fBoard; }, [this](TRvsColumn* c) { fBoard = c; },
             QStringLiteral("BOARD;SECBOARD"));
    Bind();
  }
};

// Names a table that the fixture lacks, so the optional flag alone decides whether construction
// throws or leaves an unbound helper.
class TMissingHelper : public TNamedTableHelper {
 public:
  TRvsColumn* fX = nullptr;
  explicit TMissingHelper(TRvsStore* store, bool optional)
      : TNamedTableHelper(store, nullptr, optional) {
    TableNames(QStringLiteral("TMissingHelper"), QStringLiteral("NOPE"));
    Field(&fX, QStringLiteral("X"));
    Bind();
  }
};

// The table belongs to the store, so secs is a plain pointer that must not be used after the store
// is gone.
struct TStoreFixture {
  TRvsStore store{QStringLiteral("H")};
  TRvsTable* secs;
  TStoreFixture() {
    secs = store.Tables()->Add(QStringLiteral("SECURITIES"));
    secs->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
    secs->Columns()->Add(QStringLiteral("SHORTNAME"), dtString)->SetLength(20);
    secs->Columns()->Add(QStringLiteral("LOT"), dtInteger);
    secs->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
  }
};

} // namespace

TEST(RvsHelpersTest, BindsByRegisteredNames) {
  TStoreFixture f;
  TSecsHelper helper(&f.store, false);
  EXPECT_TRUE(helper.Exists());
  EXPECT_EQ(helper.Table(), f.secs);
  EXPECT_EQ(helper.fCode->Name().toStdString(), "SECCODE");
  EXPECT_EQ(helper.fLot->Name().toStdString(), "LOT"); // the second name of the list
  EXPECT_EQ(helper.fBoard->Name().toStdString(), "SECBOARD");
  // Passes when the listed columns are bound. It takes the addresses of the pointers, so that a
  // null one can still be matched to its registered names for the error text.
  helper.Need({&helper.fCode, &helper.fLot});

  // SECCODE is preset where SHORTNAME is registered, so a Bind that searched anyway would replace
  // it and be noticed.
  TRvsColumn* preset = f.secs->Columns()->GetName(QStringLiteral("SECCODE"));
  TSecsHelper kept(&f.store, false, preset);
  EXPECT_EQ(kept.fName, preset);

  // The message carries the helper's registered name, not the table name NOPE.
  EXPECT_EQ(ErrorText([&] { TMissingHelper missing(&f.store, false); }),
            "Item named \"TMissingHelper\" not found");
  TMissingHelper optional(&f.store, true);
  EXPECT_FALSE(optional.Exists());
  EXPECT_EQ(optional.fX, nullptr);
  // An optional helper only postpones the error: Need throws what the constructor would have
  // thrown.
  EXPECT_EQ(ErrorText([&] { optional.Need(); }), "Item named \"TMissingHelper\" not found");

  // Without LOT neither alternative is left. The optional column binds to null, and Need then
  // reports the whole list of names behind the table's name.
  f.secs->Columns()->Remove(f.secs->Columns()->GetName(QStringLiteral("LOT")));
  TSecsHelper noLot(&f.store, false);
  EXPECT_EQ(noLot.fLot, nullptr);
  EXPECT_EQ(ErrorText([&] { noLot.Need({&noLot.fLot}); }),
            "Item named \"SECURITIES.LOTSIZE,LOT\" not found");
  // SHORTNAME is mandatory, so here the constructor itself throws, although the table is found.
  f.secs->Columns()->Remove(f.secs->Columns()->GetName(QStringLiteral("SHORTNAME")));
  EXPECT_EQ(ErrorText([&] { TSecsHelper broken(&f.store, false); }),
            "Item named \"SECURITIES.SHORTNAME\" not found");

  // The update bracket shows in the table's status, which must return to regular at the end.
  helper.BeginUpdate(false);
  EXPECT_EQ(f.secs->Status(), mtsUploads);
  helper.EndUpdate();
  EXPECT_EQ(f.secs->Status(), mtsRegular);
  EXPECT_TRUE(helper.IsEmpty());
}

TEST(RvsHelpersTest, TypedReaders) {
  RegisterFixedVariantType();
  TRvsTable table(QStringLiteral("R"));
  table.Columns()->Add(QStringLiteral("FLAG"), dtChars)->SetLength(1);
  table.Columns()->Add(QStringLiteral("B"), dtBoolean);
  table.Columns()->Add(QStringLiteral("W"), dtWideString)->SetLength(4);
  table.Columns()->Add(QStringLiteral("S8"), dtShortInt);
  table.Columns()->Add(QStringLiteral("U32"), dtCardinal);
  table.Columns()->Add(QStringLiteral("D"), dtDouble);
  table.Columns()->Add(QStringLiteral("F"), dtFixed);
  table.Columns()->Add(QStringLiteral("DT"), dtDateTime);
  table.Columns()->Add(QStringLiteral("DAY"), dtDate);
  table.Columns()->Add(QStringLiteral("TM"), dtTime);
  table.Columns()->Add(QStringLiteral("TXT"), dtString);
  // Values go in column order, with F left null. 4000000000 is above the signed 32-bit maximum of
  // 2147483647, so it is wrapped as unsigned and later read with AsInt64.
  TRvsRecord* row =
      table.Insert({QStringLiteral("Y"), true, QStringLiteral("\u0416x"), -5,
                    Variant(uint32_t(4000000000u)), 2.75, Variant(), Variant(TDateTime(45000.75)),
                    Variant(TDateTime(45001.0)), Variant(TDateTime(0.5)), QStringLiteral("y")});
  // A row of nulls, for what the readers give when there is no value.
  TRvsRecord* empty = table.Insert({});
  const TRvsRecordHelper r(row);
  const TRvsRecordHelper e(empty);
  EXPECT_TRUE(r.AsBoolean(QStringLiteral("FLAG")));
  EXPECT_FALSE(r.AsBoolean(QStringLiteral("TXT"))); // a lower-case y is not "Y"
  EXPECT_TRUE(r.AsBoolean(QStringLiteral("B")));
  EXPECT_TRUE(e.AsBoolean(QStringLiteral("B"), true));
  EXPECT_TRUE(r.AsBoolean(QStringLiteral("D"), true)); // not a boolean or text column
  // The first character of a longer text is taken.
  EXPECT_EQ(r.AsChar(QStringLiteral("W")), QChar(0x0416));
  // Null with no default gives the zero character.
  EXPECT_EQ(e.AsChar(QStringLiteral("FLAG")), QChar(0));
  // A column that does not exist is covered by a default too; without one the reader throws,
  // unlike for a null value.
  EXPECT_EQ(r.AsChar(QStringLiteral("NOSUCH"), QLatin1Char('?')), QLatin1Char('?'));
  EXPECT_THROW(r.AsChar(QStringLiteral("NOSUCH")), ERvsError);
  EXPECT_EQ(r.AsInteger(QStringLiteral("S8")), -5);
  EXPECT_EQ(r.AsInt64(QStringLiteral("U32")), 4000000000LL);
  EXPECT_EQ(e.AsInteger(QStringLiteral("S8"), 42), 42);
  // The text "y" is no number, so the default comes back instead of an error.
  EXPECT_EQ(r.AsInteger(QStringLiteral("TXT"), 7), 7);
  EXPECT_DOUBLE_EQ(r.AsDouble(QStringLiteral("D")), 2.75);
  EXPECT_EQ(r.AsFixed(QStringLiteral("S8")), TFixed(-5));
  EXPECT_EQ(e.AsFixed(QStringLiteral("F"), TFixed(1)), TFixed(1));
  // A date-time counts days: 45000.75 splits into the date 45000 and the time 0.75, which is
  // 18:00.
  EXPECT_DOUBLE_EQ(r.AsDate(QStringLiteral("DT")).Value, 45000.0);
  EXPECT_DOUBLE_EQ(r.AsTime(QStringLiteral("DT")).Value, 0.75);
  EXPECT_DOUBLE_EQ(r.AsDate(QStringLiteral("DAY")).Value, 45001.0);
  EXPECT_DOUBLE_EQ(r.AsTime(QStringLiteral("TM")).Value, 0.5);
  // A bare time has no whole days, so its date part is 0.
  EXPECT_DOUBLE_EQ(r.AsDate(QStringLiteral("TM")).Value, 0.0);
  EXPECT_EQ(r.AsString(QStringLiteral("W")), QStringLiteral("\u0416x"));
  EXPECT_EQ(e.AsString(QStringLiteral("W")), QString());
}

TEST(RvsHelpersTest, LookupThroughForeignKeys) {
  TRvsStore store(QStringLiteral("K"));
  TRvsTable* firms = store.Tables()->Add(QStringLiteral("FIRMS"));
  firms->Columns()->Add(QStringLiteral("FIRMID"), dtChars)->SetLength(12);
  firms->Columns()->Add(QStringLiteral("FIRMNAME"), dtString)->SetLength(30);
  firms->SetPrimaryKey(QStringLiteral("FIRMID"));
  firms->Insert({QStringLiteral("MC001"), QStringLiteral("First Broker")});
  TRvsTable* orders = store.Tables()->Add(QStringLiteral("ORDERS"));
  // Created as a foreign key to FIRMS.FIRMID.
  TRvsColumn* firm = orders->Columns()->Add(QStringLiteral("FIRMID"), QStringLiteral("FIRMS"),
                                            QStringLiteral("FIRMID"));
  TRvsColumn* text = AddLookupColumn(orders, QStringLiteral("FIRMID.Text"), QStringLiteral("FIRMS"),
                                     QStringLiteral("FIRMID"), QStringLiteral("FIRMID"),
                                     QStringLiteral("FIRMNAME"));
  TRvsRecord* order = orders->Insert({QStringLiteral("MC001")});
  // No firm has the key ZZ. The insert is still accepted, which leaves a row whose lookup finds
  // nothing.
  TRvsRecord* stray = orders->Insert({QStringLiteral("ZZ")});
  EXPECT_EQ(TRvsColumnHelper(firm)
                .LookupValue(QStringLiteral("MC001"), QStringLiteral("FIRMNAME"))
                .AsString(),
            QStringLiteral("First Broker"));
  // An unknown target column does not throw: the key comes back unchanged.
  EXPECT_EQ(TRvsColumnHelper(firm)
                .LookupValue(QStringLiteral("MC001"), QStringLiteral("NOSUCH"))
                .AsString(),
            QStringLiteral("MC001"));
  EXPECT_EQ(TRvsRecordHelper(order)
                .Lookup(firm, firms->Columns()->GetName(QStringLiteral("FIRMNAME")))
                .AsString(),
            QStringLiteral("First Broker"));
  // The same fallback when the key selects no row.
  EXPECT_EQ(TRvsRecordHelper(stray)
                .Lookup(firm, firms->Columns()->GetName(QStringLiteral("FIRMNAME")))
                .AsString(),
            QStringLiteral("ZZ"));
  // Only FIRMID was inserted; the text column gets its value from FIRMS.
  EXPECT_EQ(TRvsRecordHelper(order).AsString(text), QStringLiteral("First Broker"));
}
