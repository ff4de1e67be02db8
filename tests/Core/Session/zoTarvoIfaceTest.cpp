// The interface model read from structure buffers: a builder's (versions 1 and 2, with and
// without localized strings), truncated and corrupted ones, and the local exchange's own
// through the real client library, turned into a model and a table store.

#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoTarvoBuffer.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "tests/support/ErrorText.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/JxtLibrary.h"
#include "tests/support/StdString.h"
#include "tests/support/StructureBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using tt_test::ErrorText;

namespace {

// The length is passed explicitly because structure buffers are binary: their 32-bit numbers
// contain zero bytes, and a conversion that stops at the first zero would cut the buffer within
// its first few bytes.
QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), qsizetype(s.size()));
}

// The model lives on the heap because its messages point back to it through Market, so its address
// must not change when the result is returned. If LoadFromBuf throws, the unique_ptr frees the
// partly filled model and the exception reaches the caller, which the refusal tests depend on.
std::unique_ptr<TTarvoIface> Load(const std::string& buffer, uint32_t format) {
  auto iface = std::make_unique<TTarvoIface>();
  iface->LoadFromBuf(Bytes(buffer), format);
  return iface;
}

using tt_test::S;

} // namespace

TEST(TarvoIfaceTest, ReadsEveryFormatIntoTheSameModel) {
  // One set of literal expectations serves the three formats, so a difference in encoding that
  // leaks into the model fails under the traced format number.
  for (const uint32_t format : {1U, 2U, 0x102U}) {
    SCOPED_TRACE(format);
    const auto iface = Load(tt_test::StructureWriter(format).Build(tt_test::SampleIface()), format);
    EXPECT_EQ(S(iface->Name()), "IFC_TEST");
    EXPECT_EQ(S(iface->Caption()), "Test market");
    ASSERT_EQ(iface->Types.Count(), 2);
    const TTarvoEnumType* buySell = iface->Types.FindType(QStringLiteral("buysell"));
    ASSERT_NE(buySell, nullptr);
    ASSERT_EQ(buySell->ConstCount(), 2);
    // The first text is the description, the second the caption; no second text: both.
    EXPECT_EQ(S(buySell->GetConst(0).Id), "B");
    EXPECT_EQ(S(buySell->GetConst(0).Description), "Buy");
    EXPECT_EQ(S(buySell->GetConst(0).Caption), "Buy order");
    EXPECT_EQ(S(buySell->GetConst(1).Description), "Sell");
    EXPECT_EQ(S(buySell->GetConst(1).Caption), "Sell");
    const TTarvoEnumType* status = iface->Types.FindType(QStringLiteral("TSTATUS"));
    EXPECT_EQ(S(status->GetConst(0).Id), " "); // a blank key stays one blank
    EXPECT_EQ(status->Kind, 3);
    // The store name is derived from the type name, TSTATUS giving ENUM_STATUS.
    // BuildsAStoreFromTheModel looks the table up under this name.
    EXPECT_EQ(S(status->RvsName()), "ENUM_STATUS");
    // An empty value has to find a constant even though the first Id is a single blank; comparing
    // the two strings exactly would not match them.
    EXPECT_NE(status->Find(QString()), nullptr);

    ASSERT_EQ(iface->Tables.Count(), 3);
    TTarvoMessage* orders = iface->Tables.FindMessage(QStringLiteral("ORDERS"));
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->Market, iface.get());
    EXPECT_TRUE(orders->Updateable());
    EXPECT_EQ(orders->Output.Count(), 10);
    // The record length is the sum of the ten field sizes, 62 here. Offsets are running sums of
    // the same sizes, so PRICE, the fifth field, starts at 10 + 6 + 1 + 12 = 29.
    EXPECT_EQ(orders->Output.Length, 10 + 6 + 1 + 12 + 9 + 10 + 8 + 4 + 1 + 1);
    const TTarvoField* price = orders->Output.FindField(QStringLiteral("PRICE"));
    EXPECT_EQ(price->Offset, 10 + 6 + 1 + 12);
    EXPECT_EQ(price->Decimals, 4); // v1: attribute bits 0x30; v2: the decimals read
    EXPECT_EQ(price->Message(), orders);
    ASSERT_EQ(orders->Output.KeyFields.size(), 1U);
    EXPECT_EQ(S(orders->Output.KeyFields[0]->Name()), "ORDERNO");
    // Pointer equality matters: the field refers to the very object held in Types, not to a copy
    // of it.
    EXPECT_EQ(orders->Output.FindField(QStringLiteral("BUYSELL"))->Enumeration, buySell);
    EXPECT_TRUE(orders->Output.FindField(QStringLiteral("BUYSELL"))->Options.Has(tfoSingleChar));
    EXPECT_EQ(iface->UsedEnums.size(), 2U);

    const TTarvoMessage* book = iface->Tables.FindMessage(QStringLiteral("EXT_ORDERBOOK"));
    EXPECT_TRUE(book->Flags.Has(tmfOrderBook));
    EXPECT_TRUE(book->Output.KeyFields.empty()); // an order book has no key fields
    EXPECT_FALSE(book->Output.FindField(QStringLiteral("PRICE"))->Flags().Has(tffKey));

    // The three shortcuts are aliases of entries in Tables, found while loading. Code may
    // therefore compare them with the result of a look-up.
    EXPECT_EQ(iface->SecTable, iface->Tables.FindMessage(QStringLiteral("SECURITIES")));
    EXPECT_EQ(iface->OrdersTable, orders);
    EXPECT_EQ(iface->OrderBookTable, book);
    EXPECT_TRUE(iface->SecTable->Output.Flags.Has(tlfSecBoard));
    EXPECT_TRUE(iface->SecTable->Output.Flags.Has(tlfSecCode));

    const TTarvoMessage* order = iface->Transactions.FindMessage(QStringLiteral("ORDER"));
    ASSERT_NE(order, nullptr);
    EXPECT_FALSE(order->IsTable());
    EXPECT_EQ(S(VarToStr(order->Input.FindField(QStringLiteral("SECBOARD"))->DefaultValue)),
              "CETS");
    EXPECT_TRUE(order->Input.FindField(QStringLiteral("SECCODE"))->DefaultValue.IsEmpty());
    EXPECT_TRUE(iface->Options.Has(tmoClientCode));
    // Ten is the largest QUANTITY size and nine the largest PRICE size that leave these options
    // off; the next test raises each by one and expects both on.
    EXPECT_FALSE(iface->Options.Has(tmoBigQuantity)); // QUANTITY of size 10
    EXPECT_FALSE(iface->Options.Has(tmoBigPrice));    // PRICE of size 9
  }
}

TEST(TarvoIfaceTest, DerivedSettingsAndModelRules) {
  tt_test::StructIface sample = tt_test::SampleIface();
  // SECURITIES stays in the sample ahead of this table, so there are two candidates for SecTable
  // and SECS has to win.
  sample.tables.push_back({"SECS", 0, {}, {{"SECCODE", tt_test::kChar, 12, 0, 1}}});
  // The indexes here and below follow the field order of SampleIface. Reordering its fields would
  // silently change a different one, so adjust both together.
  sample.transactions[0].input[4].size = 11; // QUANTITY
  sample.transactions[0].input[3].size = 10; // PRICE
  sample.tables[1].output[4].attributes = 0; // PRICE of ORDERS without decimal bits
  const auto iface = Load(tt_test::StructureWriter(1).Build(sample), 1);
  EXPECT_EQ(S(iface->SecTable->Name()), "SECS");
  EXPECT_TRUE(iface->Options.Has(tmoBigQuantity));
  EXPECT_TRUE(iface->Options.Has(tmoBigPrice));
  TTarvoMessage* orders = iface->OrdersTable;
  // With the decimal bits cleared, a version 1 price falls back to 2 decimals instead of the 4
  // read from the unmodified sample.
  EXPECT_EQ(orders->Output.FindField(QStringLiteral("PRICE"))->Decimals, 2);

  // Look-ups by name and alias, without case.
  orders->Alias = QStringLiteral("MyOrders");
  EXPECT_EQ(iface->Tables.Find(QStringLiteral("myorders")), orders);
  // Starting from -1 shows that the look-up really wrote the position. Positions count from zero,
  // so ORDERS, the second table, gives 1.
  int index = -1;
  EXPECT_TRUE(iface->Tables.Find(QStringLiteral("orders"), index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(iface->Tables.Find(QStringLiteral("NONE")), nullptr);

  // Only tffDisabled of an input field may change.
  TTarvoMessage* order = iface->Transactions.FindMessage(QStringLiteral("ORDER"));
  TTarvoField* code = order->Input.FindField(QStringLiteral("SECCODE"));
  auto flags = code->Flags();
  flags.Include(tffDisabled);
  code->SetFlags(flags);
  EXPECT_TRUE(code->Flags().Has(tffDisabled));
  // The field already has tffDisabled, so tffKey is the only difference between the old and new
  // sets, and that alone makes SetFlags refuse.
  flags.Include(tffKey);
  EXPECT_EQ(ErrorText([&] { code->SetFlags(flags); }),
            "Unable to modify ORDER.SECCODE field flags");
  TTarvoField* out = orders->Output.FindField(QStringLiteral("QUANTITY"));
  auto outFlags = out->Flags();
  // The same flag that an input field accepts is refused on an output field.
  outFlags.Include(tffDisabled);
  EXPECT_EQ(ErrorText([&] { out->SetFlags(outFlags); }),
            "Unable to modify ORDERS.QUANTITY field flags");

  // A field without name or caption displays its class name. SetCaption splits its text at the
  // zero character, "Head" becoming the caption and "Body" the description, and from then on the
  // caption is displayed.
  TTarvoField bare;
  EXPECT_EQ(S(bare.DisplayName()), "TTarvoField");
  bare.SetCaption(QStringLiteral("Head") + QChar(0) + QStringLiteral("Body"));
  EXPECT_EQ(S(bare.Caption()), "Head");
  EXPECT_EQ(S(bare.Description), "Body");
  EXPECT_EQ(S(bare.DisplayName()), "Head");
}

TEST(TarvoIfaceTest, ColumnTypesOfFieldTypes) {
  struct Case {
    TKQFieldType type;
    int size, decimals, column;
  };
  // Most rows sit on either side of a limit: 32 characters still give dtChars and 33 give
  // dtString; 4 digits fit dtSmallInt and 5 need dtInteger; 4 decimals allow dtCurrency and 5 need
  // dtFixed; bit strings change type just above 8, 16 and 32 bits.
  const Case cases[] = {
      {ftChar, 32, 0, dtChars},
      {ftChar, 33, 0, dtString},
      {ftInteger, 4, 0, dtSmallInt},
      {ftInteger, 5, 0, dtInteger},
      {ftInteger, 10, 0, dtInt64},
      {ftFixed, 9, 4, dtCurrency},
      {ftFixed, 9, 5, dtFixed},
      {ftFixed, 20, 2, dtFixed},
      {ftFloat, 9, 0, dtDouble},
      {ftDate, 8, 0, dtDate},
      {ftTime, 6, 0, dtTime},
      {ftFloatPoint, 20, 0, dtFixed},
      {ftBitStr, 8, 0, dtByte},
      {ftBitStr, 9, 0, dtWord},
      {ftBitStr, 17, 0, dtCardinal},
      {ftBitStr, 33, 0, dtUInt64},
      {ftBoolean, 1, 0, dtBoolean},
      {ftDateTime, 14, 0, dtDateTime},
      {TKQFieldType(42), 3, 0, dtString},
  };
  for (const Case& c : cases) {
    // The trace packs type and size into one number, so the last row shows 42003. Decimals are not
    // part of it: the two ftFixed rows of size 9 share a number and differ only in the expected
    // column.
    SCOPED_TRACE(int(c.type) * 1000 + c.size);
    EXPECT_EQ(KQFieldColumnType(c.type, c.size, c.decimals), c.column);
  }
}

TEST(TarvoIfaceTest, TableRolesFromNames) {
  struct Case {
    const char* name;
    TTarvoTableType type;
    int32_t step, memoryLoad;
  };
  // "ext_orders" shows that the EXT_ prefix and the case do not matter, while MYORDERS shows that
  // merely ending in a known name gives no role. A table without a role still gets usable sizes,
  // 1000 and 92.
  const Case cases[] = {{"ORDERS", tttOrders, 50000, 90},
                        {"ext_orders", tttOrders, 50000, 90},
                        {"EXT_ORDERBOOK", tttOrderbook, 10000, 92},
                        {"SYSTIME", tttSysTime, 1000, 92},
                        {"SECS", tttSecs, 10000, 92},
                        {"ALLTRADES", tttAllTrades, 25000, 90},
                        {"STATS", tttStats, 1000, 92},
                        {"MYORDERS", tttNone, 1000, 92}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTarvoMessage table(true);
    table.SetName(QString::fromLatin1(c.name));
    // The role is derived from the name, so the name has to be set first. No market is attached,
    // which shows that the name is enough.
    table.InitTableRole();
    EXPECT_EQ(table.TableType, c.type);
    EXPECT_EQ(table.RowStep, c.step);
    EXPECT_EQ(table.RowThreshold, c.step);
    EXPECT_EQ(table.MemoryLoadLimit, c.memoryLoad);
  }
  const auto iface = Load(tt_test::StructureWriter(2).Build(tt_test::SampleIface()), 2);
  EXPECT_EQ(iface->Tables.FindByType(tttOrders), iface->OrdersTable);
  // SecTable is SECURITIES in this sample, so that name maps to tttSecs just as SECS does above.
  EXPECT_EQ(iface->Tables.FindByType(tttSecs), iface->SecTable);
  EXPECT_EQ(iface->Tables.FindByType(tttStats), nullptr);
}

TEST(TarvoIfaceTest, RefusesUndefinedAndDuplicateEnumerations) {
  tt_test::StructIface undefined = tt_test::SampleIface();
  undefined.tables[1].output[2].enumName = "NOSUCH";
  EXPECT_EQ(ErrorText([&] { Load(tt_test::StructureWriter(2).Build(undefined), 2); }),
            "Error loading market \"IFC_TEST\" structure: enum \"NOSUCH\" for ORDERS.BUYSELL not "
            "defined.");
  tt_test::StructIface twice = tt_test::SampleIface();
  twice.enums.push_back(twice.enums[0]);
  // The copy differs from the existing type only in case, which must still count as a duplicate.
  // The message quotes the later spelling because the second Add is the one refused.
  twice.enums.back().name = "BuySell";
  // Caught by hand rather than through ErrorText, because the exception's Source is checked as
  // well as its message.
  try {
    Load(tt_test::StructureWriter(2).Build(twice), 2);
    FAIL() << "duplicate accepted";
  } catch (const EJxtError& e) {
    EXPECT_EQ(S(e.Message()),
              "Attempt to add duplicate object named 'BuySell' to IFC_TEST collection");
    EXPECT_EQ(S(e.Source()), "TTarvoList.Add");
  }
}

// Every cut of a valid buffer, and every corrupted 32-bit word, is refused with EJxtError or
// read within the bytes given (the sanitizers report any read outside them).
TEST(TarvoIfaceTest, RefusesTruncatedAndCorruptedBuffers) {
  for (const uint32_t format : {1U, 0x102U}) {
    const std::string full = tt_test::StructureWriter(format).Build(tt_test::SampleIface());
    // The loop covers strict prefixes only, from the empty buffer to one byte short. Each has to
    // fail, so even the last byte of a structure must be needed by the reader.
    for (size_t cut = 0; cut < full.size(); ++cut) {
      // An exact copy on the heap, so that a read past the end is a sanitizer report.
      const std::string text = ErrorText<EJxtError>([&] { Load(full.substr(0, cut), format); });
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      ASSERT_EQ(text.rfind("Malformed server data: ", 0), 0U) << "cut at " << cut << ": " << text;
    }
    // The window moves by one byte, not four, because strings of varying length leave the numbers
    // unaligned. FF FF FF 7F is 2147483647 in little-endian order: it passes a check for negative
    // values and overflows a careless sum of offset and length.
    for (size_t at = 0; at + 4 <= full.size(); ++at) {
      std::string bad = full;
      bad[at] = '\xFF';
      bad[at + 1] = '\xFF';
      bad[at + 2] = '\xFF';
      bad[at + 3] = '\x7F';
      try {
        Load(bad, format);
      } catch (const EJxtError&) {
      }
    }
  }
  // The size 17 is required because the literal contains zero bytes. The count follows 4 bytes of
  // length, 5 of name and 4 zero bytes, hence offset 13 in the message. A hex escape swallows any
  // hex digits after it, so a name beginning with A to F would need the literal split.
  const std::string huge("\x05\x00\x00\x00IFC_X\x00\x00\x00\x00\xFF\xFF\xFF\x7F", 17);
  EXPECT_EQ(ErrorText([&] { Load(huge, 1); }),
            "Malformed server data: enumeration count of 2147483647 at offset 13 is out of range");
}

TEST(TarvoIfaceTest, BuildsAStoreFromTheModel) {
  const auto iface = Load(tt_test::StructureWriter(2).Build(tt_test::SampleIface()), 2);
  TRvsStore store(QStringLiteral("KQ"));
  // Besides filling the store, this links the model to it: messages receive their RvsTable and
  // fields their RvsColumn, which ParseData later needs.
  iface->CreateRvsStore(&store);
  TRvsTable* orders = store.GetTable(QStringLiteral("ORDERS"));
  EXPECT_EQ(iface->OrdersTable->RvsTable, orders);
  EXPECT_EQ(S(orders->PrimaryKey()), "ORDERNO");
  // The ten fields, and the texts of the two enumerated ones.
  EXPECT_EQ(orders->Columns()->Count(), 12);
  EXPECT_NE(orders->Columns()->FindColumn(QStringLiteral("BUYSELL.TEXT")), nullptr);
  EXPECT_NE(store.FindTable(QStringLiteral("ENUM_STATUS")), nullptr);
  EXPECT_EQ(iface->OrdersTable->Output.FindField(QStringLiteral("PRICE"))->RvsColumn,
            orders->Columns()->GetName(QStringLiteral("PRICE")));
  // PRICE has size 9 and 4 decimals, the most decimals for which a fixed number still becomes
  // dtCurrency.
  EXPECT_EQ(orders->Columns()->GetName(QStringLiteral("PRICE"))->DataType(), dtCurrency);
  // Several key fields are joined with commas in field order; a table without key fields, such as
  // the order book, gets an empty key.
  EXPECT_EQ(S(store.GetTable(QStringLiteral("SECURITIES"))->PrimaryKey()), "SECBOARD,SECCODE");
  EXPECT_TRUE(store.GetTable(QStringLiteral("EXT_ORDERBOOK"))->PrimaryKey().isEmpty());
}

// The local exchange's structure, fetched through the real client library in both versions,
// becomes a model and a store; its tables' first pages decode into the store.
TEST(TarvoIfaceTest, ReadsTheExchangeStructureThroughTheLibrary) {
  tt_test::ExchangeSim sim;
  tt_test::TempFolder logs;
  tt_test::JxtLibrary& jxt = tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY);
  const std::string params = "HOST=127.0.0.1:" + std::to_string(sim.Port()) +
                             "\r\nSERVER=EXSIM\r\nUSERID=MU0001\r\nPASSWORD=demo1\r\nInterface="
                             "IFCBroker_CUR\r\nLOGFOLDER=" +
                             logs.Path() + "\r\nEncrypt.AllowPlainLogon=1\r\n";
  char text[256] = {};
  const int32_t idx = jxt.JxtConnect(params.c_str(), text);
  ASSERT_GE(idx, 1) << text;
  for (const int version : {1, 2}) {
    SCOPED_TRACE(version);
    TJxtMsg* msg = nullptr;
    ASSERT_EQ(version == 1 ? jxt.JxtStructure(idx, &msg) : jxt.JxtStructure2(idx, &msg), 0);
    // The bytes are copied out of the library's message, because msg is reused for every later
    // call. The format given to LoadFromBuf must match the call that fetched the structure.
    const QByteArray buffer(msg->Data, qsizetype(msg->DataLen));
    TTarvoIface iface;
    iface.LoadFromBuf(buffer, uint32_t(version));
    EXPECT_EQ(S(iface.Name()), "IFCBroker_CUR");
    ASSERT_NE(iface.SecTable, nullptr);
    EXPECT_EQ(S(iface.SecTable->Name()), "SECURITIES");
    ASSERT_NE(iface.OrdersTable, nullptr);
    ASSERT_NE(iface.OrderBookTable, nullptr);
    EXPECT_TRUE(iface.OrderBookTable->Output.KeyFields.empty());
    EXPECT_NE(iface.Transactions.FindMessage(QStringLiteral("ORDER")), nullptr);
    EXPECT_EQ(iface.SecTable->Output.FindField(QStringLiteral("MINSTEP"))->Decimals, 4);
    const TTarvoEnumType* side = iface.Types.FindType(QStringLiteral("BUYSELL"));
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(S(side->Find(QStringLiteral("B"))->Description), "Buy");

    // Each pass has its own store, so the record counts below start from zero and can be compared
    // with the rows just parsed.
    TRvsStore store(QStringLiteral("KQ"));
    iface.CreateRvsStore(&store);
    for (TTarvoMessage* table : {iface.SecTable, iface.OrdersTable}) {
      const int32_t handle =
          jxt.JxtOpenTable(idx, table->Name().toLatin1().constData(), "", 1, &msg);
      ASSERT_GE(handle, 0);
      TJxtBufferCursor cursor(msg->Data, msg->DataLen, "test");
      const int rows = table->ParseData(cursor);
      EXPECT_GT(rows, 0);
      EXPECT_EQ(table->RvsTable->Records()->Count(), rows);
      // Reaching the exact end shows that the model's field lengths agree with the data; a wrong
      // length would leave bytes over or run short.
      EXPECT_TRUE(cursor.AtEnd());
      jxt.JxtCloseTable(idx, handle);
    }
    TRvsRecord* usd = iface.FindSecurity(QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"));
    ASSERT_NE(usd, nullptr);
    EXPECT_EQ(S(VarToStr(usd->GetDataN(QStringLiteral("SECCODE")))), "USD000UTSTOM");
    EXPECT_EQ(iface.OrdersTable->RvsTable->Records()->Count(), 6);
    // Only the last pass sends an order. The exchange is shared by both passes, so an order sent
    // in the first would make the count of 6 above fail in the second.
    if (version == 2) {
      // An order changes the securities and orders tables: the refresh applies to both.
      const int32_t secs = jxt.JxtOpenTable(idx, "SECURITIES", "", 1, &msg);
      const int32_t orders = jxt.JxtOpenTable(idx, "ORDERS", "", 1, &msg);
      ASSERT_GE(orders, 0);
      // The order's parameter string as the model builds it.
      TRvsParams params;
      params.Add(QStringLiteral("SECBOARD"), Variant(QStringLiteral("CETS")));
      params.Add(QStringLiteral("SECCODE"), Variant(QStringLiteral("USD000UTSTOM")));
      params.Add(QStringLiteral("BUYSELL"), Variant(QStringLiteral("B")));
      params.Add(QStringLiteral("PRICE"), Variant(92.6));
      params.Add(QStringLiteral("QUANTITY"), Variant(2));
      params.Add(QStringLiteral("HIDDEN"), Variant(0));
      const QByteArray order = iface.Transactions.FindMessage(QStringLiteral("ORDER"))
                                   ->ConstructParamString(&params, false);
      // Fields are joined at fixed widths without separators. After CETS, USD000UTSTOM and B come
      // "L" and two blanks, which params did not supply. Then 92.6 is written as 000926000, with
      // four implied decimals, 2 as 0000000002 and HIDDEN as ten zeros: 4 + 12 + 1 + 3 + 9 + 10 +
      // 10 = 49.
      EXPECT_EQ(order.left(49).toStdString(), "CETSUSD000UTSTOMBL  00092600000000000020000000000");
      TJxtExecTransResult reply{};
      ASSERT_EQ(jxt.JxtExecTransEx(idx, "ORDER", order.constData(), 0, &reply), 0);
      // The last argument is a reference number chosen here; the refresh returns it with each
      // table's data, and the loop below uses it to pick the message.
      ASSERT_EQ(jxt.JxtAddTable(idx, secs, 1), 0);
      ASSERT_EQ(jxt.JxtAddTable(idx, orders, 2), 0);
      ASSERT_EQ(jxt.JxtRefresh(idx, &msg), 0);
      TJxtBufferCursor cursor(msg->Data, msg->DataLen, "test");
      const int32_t tables = cursor.ReadInt("tables");
      EXPECT_GE(tables, 2);
      for (int32_t t = 0; t < tables; ++t) {
        // The reference is read through a separate cursor over the same 4 bytes, leaving the main
        // cursor in place, because ParseData expects to start at the reference itself.
        const int32_t ref = TJxtBufferCursor(cursor.Current(), 4, "test").ReadInt("ref");
        TTarvoMessage* table = ref == 1 ? iface.SecTable : iface.OrdersTable;
        table->ParseData(cursor);
      }
      EXPECT_TRUE(cursor.AtEnd());
      // The six orders of the first page plus the one just sent; the refresh adds to the existing
      // records instead of replacing them.
      EXPECT_EQ(iface.OrdersTable->RvsTable->Records()->Count(), 7);
    }
  }
  EXPECT_EQ(jxt.JxtDisconnect(idx), 0);
}
