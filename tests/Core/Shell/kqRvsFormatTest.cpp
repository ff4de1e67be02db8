/*
 * Calls the cell renderers and text formatters directly, without a grid. A test builds a small
 * table in memory, inserts a row and passes it to Render, Format, FormatValue or GetHint. Most
 * drawing goes to a recording canvas, which keeps each call as a string, so positions, colours and
 * picture numbers can be compared exactly; one test paints into a real image and reads its pixels.
 * The hooks in KqRenderServices are global, so tests that set them hold a ServicesGuard for their
 * whole body.
 */
#include "Core/Renderers/kqRvsFormat.h"

#include "Platform/Rtl/Xml.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoDraw/Source/PainterCanvas.h"
#include "libraries/TarvoLocale/Source/zoXmlUtils.h"
#include "tests/Core/Renderers/RecordingCanvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Resets the services for one test and back afterwards.
class ServicesGuard {
 public:
  // Clearing at both ends keeps out hooks left by an earlier test and drops this test's own, also
  // when an assertion ends the test early.
  ServicesGuard() { KqRenderServices() = {}; }
  ~ServicesGuard() { KqRenderServices() = {}; }
  // A copy would clear the hooks when it was destroyed, while the first guard's test might still
  // need them.
  ServicesGuard(const ServicesGuard&) = delete;
  ServicesGuard& operator=(const ServicesGuard&) = delete;
};

// Orders with a balance, the total quantity and a hidden quantity.
struct Orders {
  TRvsTable table{QStringLiteral("ORDERS")};
  TRvsColumn* status;
  TRvsColumn* balance;
  TRvsColumn* quantity;
  TRvsColumn* hidden;
  // Insert takes its values by position, so the order of these Add calls fixes what each inserted
  // row means: code, balance, quantity, hidden quantity. A row may stop early, as the status rows
  // do.
  Orders() {
    status = table.Columns()->Add(QStringLiteral("ID"), dtString);
    status->SetLength(1);
    balance = table.Columns()->Add(QStringLiteral("BALANCE"), dtInt64);
    quantity = table.Columns()->Add(QStringLiteral("QUANTITY"), dtInt64);
    hidden = table.Columns()->Add(QStringLiteral("HIDDEN"), dtInt64);
  }
};

// Lets the case tables write -1 for a null cell. Real negative balances therefore can't be
// expressed through it.
Variant OrNull(int64_t value) {
  return value < 0 ? Variant::Null() : Variant(value);
}

} // namespace

TEST(KqRenderers, RegisteredUnderTheirNames) {
  RegisterKqRenderers();
  // Registering a second time is deliberate: it must neither fail nor lose a name.
  RegisterKqRenderers();
  for (const char* name : {"BuySell", "SecTransferBuySell", "PlusMinus", "OrderStatus", "CheckMark",
                           "Urgency", "AlertMark", "EntryStatus", "RtdeStatus", "Quantity"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(FindRenderer(QString::fromLatin1(name)).As<ITarvoCellRenderer>());
  }
  // Balance has no registry entry because it needs a table and a quantity column;
  // CreateBalanceRenderer builds it from text instead.
  EXPECT_FALSE(FindRenderer(QStringLiteral("Balance")));
  EXPECT_NE(FindRenderer(QStringLiteral("BuySell")).get(),
            FindRenderer(QStringLiteral("SecTransferBuySell")).get());
  // The registered Quantity renderer is the variant that gives hints.
  EXPECT_FALSE(FindRenderer(QStringLiteral("Quantity")).As<TQuantityRenderer>()->HintSuppressed());
}

TEST(KqRenderers, OrderStatusPictures) {
  // Pictures are 8 by 8 here, which fixes the expected numbers: in a cell 18 high the picture is
  // centred at (18 - 8) / 2 = 5, hence the rectangle 0,5,8,13.
  TSharedImages images(MakeInterface<TFakeImageList>(27, TSize{8, 8}));
  Orders orders;
  const struct {
    const char* status;
    int image;
  } cases[] = {{"O", 2},  {"M", 3},  {"A", 4},  {"W", 4},  {"E", 5}, {"T", 5},
               {"Q", 21}, {"X", 21}, {"S", 22}, {"Z", -1}, {"", -1}};
  TOrderStatusRenderer renderer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    TRvsRecord* row = orders.table.Insert({QString::fromLatin1(c.status)});
    EXPECT_EQ(renderer.GetImageIndex(orders.status, row), c.image);
    TRecordingCanvas canvas;
    TRect bounds(0, 0, 100, 18);
    // False tells the caller to write the cell's text itself, inside the bounds that Render may
    // have narrowed. With a picture the left edge moves to 8 + 4 = 12; codes without one draw
    // nothing.
    EXPECT_FALSE(renderer.Render(canvas, orders.status, row, bounds));
    if (c.image < 0) {
      EXPECT_TRUE(canvas.calls.empty());
    } else {
      EXPECT_EQ(canvas.calls,
                std::vector<std::string>{"image " + std::to_string(c.image) + " 0,5,8,13 1"});
      EXPECT_EQ(bounds.Left, 12) << "the text follows 4 pixels after the picture";
    }
  }
  int width = 40;
  // Adjust changes the width in place, adding 10 pixels for the 8 pixel picture.
  renderer.Adjust(width);
  EXPECT_EQ(width, 50);
}

TEST(KqRenderers, BalanceBarsAndPercentages) {
  Orders orders;
  TBalanceRenderer renderer(&orders.table, orders.quantity, false);
  // The hidden column was not passed in: the renderer finds it in the table on its own.
  ASSERT_EQ(renderer.HiddenColumn(), orders.hidden);
  // Text is 7 pixels a character on the recording canvas; the cell is 210 wide.
  const struct {
    int64_t balance, quantity, hidden;
    // The bar ends at 210 * balance / (quantity + hidden), rounded down: 1 of 3 gives 70, and 50
    // of 50 + 50 gives 105. The percentage ends at the bar's edge or at 210 less the balance's own
    // text and 4 pixels, whichever is smaller. INT64_MAX / 2 has 19 digits, or 133 pixels, so its
    // limit is 210 - 133 - 4 = 73 although the bar reaches 104. A null, a zero balance or total,
    // or a balance above the total draws nothing.
    std::vector<std::string> calls;
  } cases[] = {
      {1, 3, -1, {"fill 0,0,70,18 4291611852", "text 1,0,70,18 33%"}},
      {1, 2, -1, {"fill 0,0,105,18 4291611852", "text 1,0,105,18 50%"}},
      {2, 3, -1, {"fill 0,0,140,18 4291611852", "text 1,0,140,18 67%"}},
      {50, 50, 50, {"fill 0,0,105,18 4291611852", "text 1,0,105,18 50%"}},
      {0, 3, -1, {}},
      {4, 3, -1, {}},
      {1, 0, -1, {}},
      {-1, 3, -1, {}},
      {1, -1, -1, {}},
      // Near the 64-bit limits the bar and the percentage are still exact.
      {INT64_MAX / 2, INT64_MAX, -1, {"fill 0,0,104,18 4291611852", "text 1,0,73,18 50%"}},
      // A total beyond the 64-bit range draws no bar.
      {5, INT64_MAX, 10, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + "/" + std::to_string(c.quantity));
    TRvsRecord* row = orders.table.Insert(
        {QStringLiteral("O"), OrNull(c.balance), OrNull(c.quantity), OrNull(c.hidden)});
    TRecordingCanvas canvas;
    // The bar's colour is derived from the current brush. White gives 0xFFCCCCCC, which the
    // recorded calls show in decimal as 4291611852.
    canvas.SetBrushColor(0xFFFFFFFF);
    TRect bounds(0, 0, 210, 18);
    EXPECT_FALSE(renderer.Render(canvas, orders.balance, row, bounds));
    EXPECT_EQ(canvas.calls, c.calls);
  }
  int width = 10;
  // The balance column asks for 24 more pixels, a fixed addition to the width it is given.
  renderer.Adjust(width);
  EXPECT_EQ(width, 34);
}

TEST(KqRenderers, APercentageWithoutRoomLeavesOnlyTheBar) {
  Orders orders;
  TBalanceRenderer renderer(&orders.table, orders.quantity, false);
  // "123456" takes 42 pixels: limit 60 - 42 - 4 = 14, less than "50%" needs.
  TRvsRecord* row =
      orders.table.Insert({QStringLiteral("O"), int64_t(123456), int64_t(246912), Variant::Null()});
  TRecordingCanvas canvas;
  canvas.SetBrushColor(0xFF000080);
  TRect bounds(0, 0, 60, 18);
  renderer.Render(canvas, orders.balance, row, bounds);
  ASSERT_EQ(canvas.calls.size(), 1u);
  // Searching with rfind from position 0 is a prefix test. The bar must cover half of the 60
  // pixels, while its shade of the blue brush is left open.
  EXPECT_EQ(canvas.calls[0].rfind("fill 0,0,30,18 ", 0), 0u);
}

TEST(KqRenderers, ABalanceBarPaintedIntoAnImage) {
  Orders orders;
  TBalanceRenderer renderer(&orders.table, orders.quantity, true);
  TRvsRecord* row =
      orders.table.Insert({QStringLiteral("O"), int64_t(1), int64_t(3), Variant::Null()});
  QImage image(300, 20, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image's pixels are read.
    QPainter painter(&image);
    TPainterCanvas canvas(&painter);
    canvas.SetBrushColor(0xFFFFFFFF);
    canvas.SetFontColor(0xFF000000);
    TRect bounds(0, 0, 300, 20);
    renderer.Render(canvas, orders.balance, row, bounds);
  }
  // A third of 300 is 100, so columns 98 and 101 lie just either side of the bar's edge.
  EXPECT_EQ(image.pixel(98, 0), 0xFFCCCCCCu) << "inside the third";
  EXPECT_EQ(image.pixel(101, 0), 0xFFFFFFFFu) << "beyond the third";
  EXPECT_EQ(image.pixel(200, 19), 0xFFFFFFFFu);
}

TEST(KqRenderers, QuantityHintsGiveTheLotSize) {
  ServicesGuard services;
  Orders orders;
  // Returning false means the lot size is not known, and the renderer then gives no hint at all.
  KqRenderServices().LotSize = [](TRvsRecord* row, TFixed& lotSize) {
    if (row->GetDataN(QStringLiteral("ID")).AsString() != u"K")
      return false;
    lotSize = MakeFixed(10, 0);
    return true;
  };
  TRvsRecord* known = orders.table.Insert({QStringLiteral("K"), int64_t(5), int64_t(5)});
  TRvsRecord* knownNull = orders.table.Insert({QStringLiteral("K"), Variant::Null()});
  TRvsRecord* unknown = orders.table.Insert({QStringLiteral("U"), int64_t(5)});
  const auto hinted = TQuantityRenderer::CreateHinted(false);
  // The second line is quantity times lot size, 5 * 10 = 50. It is left out when the quantity is
  // null, since the lot size alone is still worth showing.
  EXPECT_EQ(hinted->GetHint(orders.balance, known), u"Lot size: 10\r\nSecurities: 50");
  EXPECT_EQ(hinted->GetHint(orders.balance, knownNull), u"Lot size: 10");
  EXPECT_EQ(hinted->GetHint(orders.balance, unknown), QString());
  // True suppresses the hint even though the hook knows this row's lot size. The balance renderer
  // below is built with the same setting.
  EXPECT_EQ(TQuantityRenderer::CreateHinted(true)->GetHint(orders.balance, known), QString());
  TBalanceRenderer balance(&orders.table, orders.quantity, true);
  EXPECT_EQ(balance.GetHint(orders.balance, known), QString());
}

// A quantity whose number of securities leaves the decimal's range: the hint stops at its
// first line instead of raising out of the grid's hint request.
TEST(KqRenderers, AQuantityHintBeyondTheDecimalRangeKeepsItsFirstLine) {
  ServicesGuard services;
  Orders orders;
  KqRenderServices().LotSize = [](TRvsRecord*, TFixed& lotSize) {
    lotSize = MakeFixed(1000, 0);
    return true;
  };
  // INT64_MAX / 10 is about 9.2e17 and fits the column, but a thousand times that leaves the
  // decimal's range. GetHint has to deal with the failed multiplication itself and keep the line
  // it already has.
  TRvsRecord* row = orders.table.Insert({QStringLiteral("K"), int64_t(INT64_MAX / 10)});
  QString hint;
  EXPECT_NO_THROW(hint = TQuantityRenderer::CreateHinted(false)->GetHint(orders.balance, row));
  EXPECT_EQ(hint, u"Lot size: 1000");
}

TEST(KqRenderers, BuySellColoursComeFromTheMainWindow) {
  ServicesGuard services;
  TRvsTable table(QStringLiteral("BUYSELL"));
  // The renderer is asked to format NAME but takes the code from the same row's ID, so a caption
  // can be coloured by a code in another column.
  TRvsColumn* id = table.Columns()->Add(QStringLiteral("ID"), dtString);
  id->SetLength(1);
  TRvsColumn* caption = table.Columns()->Add(QStringLiteral("NAME"), dtString);
  caption->SetLength(10);
  TBuySellRenderer renderer;
  TRvsRecord* buy = table.Insert({QStringLiteral("B"), QStringLiteral("Buy")});
  TRvsRecord* other = table.Insert({QStringLiteral("X"), QStringLiteral("Other")});
  TRecordingCanvas canvas;
  TRect bounds(0, 0, 50, 18);
  // True means the renderer set no colours, either because no hook is installed or because the
  // hook refused the code. False means it has changed brush and font.
  EXPECT_TRUE(renderer.Format(canvas, caption, buy, bounds)) << "no colours without a window";
  KqRenderServices().EntryColors = [](QChar entry, TArgbColor& background, TArgbColor& text) {
    if (entry != u'B' && entry != u'S')
      return false;
    background = entry == u'B' ? 0xFF00FF00 : 0xFFFF0000;
    text = 0xFF000001;
    return true;
  };
  canvas.SetBrushColor(0xFFFFFFFF);
  canvas.SetFontColor(0xFF000000);
  // A refused code must leave the canvas as it was, so the white brush set above is still there.
  EXPECT_TRUE(renderer.Format(canvas, caption, other, bounds));
  EXPECT_EQ(canvas.BrushColor(), 0xFFFFFFFFu);
  EXPECT_FALSE(renderer.Format(canvas, caption, buy, bounds));
  EXPECT_EQ(canvas.BrushColor(), 0xFF00FF00u);
  EXPECT_EQ(canvas.FontColor(), 0xFF000001u);
}

TEST(KqRenderers, UrgentCellsShowAPictureAndNeverText) {
  TSharedImages images(MakeInterface<TFakeImageList>(27, TSize{8, 8}));
  Orders orders;
  TUrgencyRenderer renderer;
  for (const char* code : {"U", "N", ""}) {
    SCOPED_TRACE(code);
    TRvsRecord* row = orders.table.Insert({QString::fromLatin1(code)});
    TRecordingCanvas canvas;
    TRect bounds(0, 0, 40, 18);
    // True tells the caller that nothing is left to draw. It is returned for N and the empty code
    // too, so their cells stay blank instead of showing the letter.
    EXPECT_TRUE(renderer.Render(canvas, orders.status, row, bounds));
    EXPECT_EQ(canvas.calls.size(), std::string(code) == "U" ? 1u : 0u);
    if (!canvas.calls.empty()) {
      EXPECT_EQ(canvas.calls[0], "image 15 0,5,8,13 1");
    }
  }
  TAlertMarkRenderer alert;
  TRecordingCanvas canvas;
  TRect bounds(0, 0, 40, 18);
  // The alert renderer, in contrast, returns false and draws nothing for this row, leaving the
  // text to the caller.
  EXPECT_FALSE(
      alert.Render(canvas, orders.status, orders.table.Insert({QStringLiteral("U")}), bounds));
  EXPECT_TRUE(canvas.calls.empty());
}

TEST(KqFormatters, ATransactionLogRowIsDescribedWithoutItsPassword) {
  ServicesGuard services;
  TRvsTable log(QStringLiteral("TRANSLOG"));
  TRvsColumn* transaction = log.Columns()->Add(QStringLiteral("TRANSACTION"), dtString);
  transaction->SetLength(40);
  TRvsColumn* params = log.Columns()->Add(QStringLiteral("PARAMS"), dtWideString);
  params->SetLength(2000);

  TRvsParams logged;
  TRvsParam* user = logged.Add(QStringLiteral("USERID"), QStringLiteral("TRADER1"));
  TRvsParam* password = logged.Add(QStringLiteral("NEWPASSWORD"), QStringLiteral("s3cret"));
  TRvsParam* note = logged.Add(QStringLiteral("NOTE"), QStringLiteral("two\r\nlines"));
  // All three parameters are marked storable, the password included, so that it really is in the
  // saved XML and its absence from the text is the formatter's doing.
  for (TRvsParam* param : {user, password, note})
    param->SetOptions(TRvsParamOptions{poStorable});
  TXmlDocument document(QStringLiteral("Params"));
  XmlSaveParams(document.DocumentElement(), QString(), logged);

  TRvsRecord* row = log.Insert({QStringLiteral("CHANGE_PASSWORD"), document.SaveToString()});
  TTranslogFormatter formatter(transaction);
  const QString text = formatter.FormatValue(params, row, row->GetDataC(params));
  // Name and remaining parameters are joined by spaces, and the line break inside NOTE becomes one
  // space to keep the row on one line.
  EXPECT_EQ(text, u"CHANGE_PASSWORD USERID=TRADER1 NOTE=two lines");
  EXPECT_FALSE(text.contains(u"s3cret"));

  TRvsRecord* bare = log.Insert({QStringLiteral("ORDER"), Variant::Null()});
  // With a null value or text that can't be parsed as XML, the transaction name alone is shown and
  // nothing is raised.
  EXPECT_EQ(formatter.FormatValue(params, bare, Variant()), u"ORDER");
  EXPECT_EQ(formatter.FormatValue(params, bare, QStringLiteral("<not xml")), u"ORDER");

  // An installed hook replaces the built-in description. It receives the full list, as the count
  // of 3 shows, password parameter included. The tab it returns still comes out as a space, so its
  // text is put on one line as well.
  KqRenderServices().DescribeTransaction = [](const QString& name, const TRvsParams& list) {
    return name + QStringLiteral(":\t%1 parameters").arg(list.Count());
  };
  EXPECT_EQ(formatter.FormatValue(params, row, row->GetDataC(params)),
            u"CHANGE_PASSWORD: 3 parameters");
}

TEST(KqFormatters, MultilineTextsShowOnOneLine) {
  ServicesGuard services;
  TRvsTable table(QStringLiteral("MESSAGES"));
  TRvsColumn* text = table.Columns()->Add(QStringLiteral("MSGTEXT"), dtWideString);
  text->SetLength(200);
  TRvsRecord* row = table.Insert({QStringLiteral("\r\nfirst\r\n\tsecond  third ")});
  TMultilineFormatter multiline;
  // Each run of white space becomes one space, and the ends are not trimmed: the leading line
  // break and the trailing blank both survive as a single space. The hint keeps the text as
  // stored.
  EXPECT_EQ(multiline.FormatValue(text, row, row->GetDataC(text)), u" first second third ");
  EXPECT_EQ(multiline.GetHint(text, row), u"\r\nfirst\r\n\tsecond  third ");
  EXPECT_EQ(multiline.FormatValue(text, row, Variant::Null()), QString());

  TBCMessageTextFormatter message;
  // Without the AggregateMessage hook the hint falls back to the row's own text.
  EXPECT_EQ(message.GetHint(text, row), u"\r\nfirst\r\n\tsecond  third ");
  KqRenderServices().AggregateMessage = [](TRvsRecord*, QString& joined) {
    joined = QStringLiteral("all parts");
    return true;
  };
  EXPECT_EQ(message.GetHint(text, row), u"all parts");
  // Built with false, the formatter ignores the hook that is still installed and shows the row's
  // text.
  TBCMessageTextFormatter shortMessages(false);
  EXPECT_EQ(shortMessages.GetHint(text, row), u"\r\nfirst\r\n\tsecond  third ");
}

TEST(KqRenderers, BalanceRenderersFromCatalogueText) {
  Orders orders;
  TRvsColumn* total = orders.table.Columns()->Add(QStringLiteral("TOTAL"), dtInt64);
  const struct {
    const char* text;
    TRvsColumn* quantity;
    bool suppressed;
  } cases[] = {{"Balance", orders.quantity, false},
               {"Balance(TOTAL)", total, false},
               {"Balance(TOTAL, True)", total, true},
               {"Balance(,true)", orders.quantity, true},
               {"Balance(QUANTITY,False)", orders.quantity, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A missing or empty first argument selects QUANTITY, and a missing second one leaves hints
    // on. Blanks after the comma and the case of "true" make no difference.
    const auto renderer = CreateBalanceRenderer(&orders.table, QString::fromLatin1(c.text));
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->QuantityColumn(), c.quantity);
    EXPECT_EQ(renderer->HintSuppressed(), c.suppressed);
  }
  // An unknown column, or text that names another renderer, yields null instead of a renderer with
  // defaults.
  EXPECT_FALSE(CreateBalanceRenderer(&orders.table, QStringLiteral("Balance(NOPE)")));
  EXPECT_FALSE(CreateBalanceRenderer(&orders.table, QStringLiteral("Quantity")));
}
