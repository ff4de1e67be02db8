// The security information strip over a real securities table: the items the shared manager
// makes of the columns the table has, what a strip draws for an item (the asterisks when it
// does not fit, the colour of a change, the arrow, the depth totals in pieces), stepping and
// choosing through the strip's own double click and menu, and a security row that goes.

#include "Core/Quotes/zoSecInfoFrame.h"

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QFontMetrics>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

Variant Fx(const char* text) {
  return TFixed::Parse(QString::fromLatin1(text));
}

// A securities table with the columns named, in that order after the key and the lot size.
std::unique_ptr<TRvsTable> Securities(std::initializer_list<const char*> columns) {
  RegisterFixedVariantType();
  auto table = std::make_unique<TRvsTable>(QStringLiteral("SECURITIES"));
  table->Columns()->Add(QStringLiteral("SECBOARD"), dtChars)->SetLength(4);
  table->Columns()->Add(QStringLiteral("SECCODE"), dtChars)->SetLength(12);
  table->Columns()->Add(QStringLiteral("LOTSIZE"), dtInteger);
  for (const char* name : columns) {
    const QString column = QString::fromLatin1(name);
    const bool counts = column.startsWith(QStringLiteral("NUM"));
    TRvsColumn* added = table->Columns()->Add(column, counts ? dtInteger : dtFixed);
    added->SetDisplayLabel(QStringLiteral("Label ") + column);
  }
  table->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
  return table;
}

// The table with one security whose cells are all null but its key.
std::unique_ptr<TRvsTable> OneSecurity(std::initializer_list<const char*> columns) {
  auto table = Securities(columns);
  std::vector<Variant> values(size_t(table->Columns()->Count()));
  values[0] = Variant(QStringLiteral("CETS"));
  values[1] = Variant(QStringLiteral("USD000UTSTOM"));
  table->Insert(values);
  return table;
}

const std::initializer_list<const char*> kAllColumns = {"LAST",
                                                        "CHANGE",
                                                        "LASTTOPREVPRICE",
                                                        "PRICEMINUSPREVWAPRICE",
                                                        "LASTTOPREVWAPRICE",
                                                        "LASTTOPREVSTLPRC",
                                                        "WAPRICE",
                                                        "WAPRICECHANGE",
                                                        "LCURRENTPRICE",
                                                        "LCURTOLCLOSE",
                                                        "BIDDEPTHT",
                                                        "OFFERDEPTHT",
                                                        "NUMBIDS",
                                                        "NUMOFFERS"};

// A strip in a shown host, 300 pixels wide, over the first row of a table.
struct Strip {
  explicit Strip(TRvsTable* table, TSecInfoType type = sitPrice) {
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    strip = new TfrSecInfo(&host);
    layout->addWidget(strip);
    strip->SetSecTable(table);
    strip->SetInfoType(type);
    if (table->Records()->Count() > 0)
      strip->SetSecurity(table->Records()->Records(0));
    host.resize(300, 40);
    host.show();
  }
  TSecInfoPicture Picture(int width = 300) {
    return strip->Compose(QFontMetrics(strip->PaintBox()->font()), width);
  }
  QWidget host;
  TfrSecInfo* strip = nullptr;
};

TEST(SecInfoManager, ItemsFollowTheColumnsTheTableHas) {
  const auto all = OneSecurity(kAllColumns);
  {
    Strip price(all.get());
    EXPECT_EQ(price.strip->GetInfoItems(),
              QStringList({"Label LAST", "Label CHANGE", "Label LASTTOPREVPRICE",
                           "Label PRICEMINUSPREVWAPRICE", "Label LASTTOPREVWAPRICE",
                           "Label LASTTOPREVSTLPRC", "Label WAPRICE", "Label LCURRENTPRICE"}));
    Strip depth(all.get(), sitDepth);
    // The third item's keys have no registered default: without a language pack it still
    // has a caption in the list and the menu, and a label on the strip.
    ASSERT_EQ(depth.strip->GetInfoItems().size(), 3);
    EXPECT_EQ(depth.strip->GetInfoItems(),
              QStringList({"Total buy/sell value", "Number of buy/sell orders",
                           "Total buy/sell quantity"}));
    EXPECT_EQ(TInfoManager::Shared()->Item(sitDepth, 2).Text, "Quantity");
    EXPECT_TRUE(TConsts::Instance().Default(u"SecInfoDepthQty").isEmpty());
    EXPECT_EQ(TInfoManager::Shared()->Popup(sitDepth).Popup()->actions().at(2)->text(),
              "Total buy/sell quantity");
    // One manager for every strip: the menu of a list is the same object.
    const auto manager = TInfoManager::Shared();
    EXPECT_EQ(manager->Item(sitPrice, 0).ValueColumn, "LAST");
    EXPECT_EQ(manager->Item(sitPrice, 0).SecondColumn, "CHANGE");
    EXPECT_EQ(manager->Item(sitPrice, 1).ValueColumn, "");
    EXPECT_EQ(manager->Item(sitPrice, 6).SecondColumn, "WAPRICECHANGE");
    EXPECT_TRUE(manager->Item(sitDepth, 2).InPieces);
    EXPECT_FALSE(manager->Item(sitDepth, 0).InPieces);
    // Eight items, a separator and "Hide".
    ASSERT_NE(manager->Popup(sitPrice).Popup(), nullptr);
    EXPECT_EQ(manager->Popup(sitPrice).Popup()->actions().size(), 10);
    EXPECT_EQ(manager->Popup(sitPrice).Popup()->actions().last()->text(), "Hide");
  }
  // A language pack's texts of the third item replace the English ones.
  {
    Translator().Replace(u"Consts", u"SecInfoDepthQty", QStringLiteral("Pack caption"));
    Translator().Replace(u"Consts", u"SecInfoQuantity", QStringLiteral("Pack label"));
    {
      Strip depth(all.get(), sitDepth);
      EXPECT_EQ(depth.strip->GetInfoItems().value(2), "Pack caption");
      EXPECT_EQ(TInfoManager::Shared()->Item(sitDepth, 2).Text, "Pack label");
    }
    Translator().Delete(u"Consts", u"SecInfoDepthQty");
    Translator().Delete(u"Consts", u"SecInfoQuantity");
  }
  // The last strip gone, the next one builds its lists from the table it meets.
  struct Case {
    std::initializer_list<const char*> columns;
    const char* first;
    const char* second;
    int priceItems;
    int depthItems;
  };
  const Case cases[] = {
      {{"CHANGE", "WAPRICE"}, "", "CHANGE", 2, 0},
      {{"LAST", "LASTTOPREVSTLPRC", "BIDDEPTHT"}, "LAST", "LASTTOPREVSTLPRC", 2, 0},
      {{"LAST", "NUMBIDS", "NUMOFFERS"}, "LAST", "", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + std::string("/") + c.second);
    const auto table = OneSecurity(c.columns);
    Strip price(table.get());
    Strip depth(table.get(), sitDepth);
    const auto manager = TInfoManager::Shared();
    ASSERT_EQ(manager->Count(sitPrice), c.priceItems);
    EXPECT_EQ(manager->Count(sitDepth), c.depthItems);
    EXPECT_EQ(manager->Item(sitPrice, 0).ValueColumn, c.first);
    EXPECT_EQ(manager->Item(sitPrice, 0).SecondColumn, c.second);
    EXPECT_EQ(depth.strip->Active(), c.depthItems > 0);
  }
}

TEST(SecInfoStrip, PaintsTheItemItsChangeAndTheAsterisks) {
  const auto table = Securities(kAllColumns);
  table->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), 1000, Fx("92.5300"),
                 Fx("0.0300"), Fx("0.03"), Fx("-0.0100"), Fx("-0.01"), Fx("0"), Fx("92.51"),
                 Variant(), Fx("92.52"), Fx("0"), Fx("1500"), Fx("2500"), 7, 9});
  Strip price(table.get());
  EXPECT_EQ(price.strip->height(), TfrSecInfo::kHeight);

  struct Case {
    int index;
    int width;
    bool asterisks;
    const char* text;
    bool split;
    TArgbColor color;
    int arrow;
  };
  const Case cases[] = {
      // "Last" with a rising change: black, and the up arrow left of the value.
      {0, 300, false, "Last:   92.5300", false, TfrSecInfo::kTextColor, 1},
      // "To close" rising: the value alone in green.
      {1, 300, false, "To close: 0.0300", true, TfrSecInfo::kRiseColor, -1},
      // "To prev.WA" falling: red.
      {3, 300, false, "To prev.WA: -0.0100", true, TfrSecInfo::kFallColor, -1},
      // No change: one black text.
      {5, 300, false, "To settl.: 0", false, TfrSecInfo::kTextColor, -1},
      // A second column that is null: no arrow.
      {6, 300, false, "WA price:   92.51", false, TfrSecInfo::kTextColor, -1},
      // Too narrow for the label and the value.
      {0, 40, true, "***************", false, TfrSecInfo::kTextColor, -1},
  };
  const QFontMetrics metrics(price.strip->PaintBox()->font());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    price.strip->SetInfoIndex(c.index);
    const TSecInfoPicture picture = price.Picture(c.width);
    EXPECT_EQ(picture.Asterisks, c.asterisks);
    EXPECT_EQ(picture.Text.toStdString(), c.text);
    EXPECT_EQ(picture.Split, c.split);
    EXPECT_EQ(picture.ValueColor, c.color);
    EXPECT_EQ(picture.Arrow, c.arrow);
    if (!c.asterisks) {
      EXPECT_EQ(picture.StartX, (c.width - metrics.horizontalAdvance(picture.Text) + 1) / 2);
    }
    if (c.arrow >= 0) {
      EXPECT_EQ(picture.ArrowX, picture.StartX + picture.LabelWidth - 8);
    }
  }
  // Exactly as wide as the text does not fit.
  price.strip->SetInfoIndex(0);
  const int exact = metrics.horizontalAdvance(QStringLiteral("Last:   92.5300"));
  EXPECT_TRUE(price.Picture(exact).Asterisks);
  EXPECT_FALSE(price.Picture(exact + 1).Asterisks);

  // The picture: a white strip, the green value of "To close".
  price.strip->SetInfoIndex(1);
  QTest::qWait(10);
  const QImage shot = price.strip->PaintBox()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white));
  int green = 0;
  for (int x = 0; x < shot.width(); ++x)
    for (int y = 0; y < shot.height(); ++y)
      green += shot.pixelColor(x, y) == QColor::fromRgba(TfrSecInfo::kRiseColor) ? 1 : 0;
  EXPECT_GT(green, 0);

  // A change of the row repaints with its new values; a falling "Last" turns the arrow.
  TRvsRecord* row = table->Records()->Records(0);
  row->Edit();
  row->SetDataN(QStringLiteral("CHANGE"), Fx("-0.0200"));
  row->Post();
  price.strip->SetInfoIndex(0);
  EXPECT_EQ(price.Picture().Arrow, 0);
}

TEST(SecInfoStrip, DepthTotalsTheirLinesAndTheLotSize) {
  const auto table = Securities({"BIDDEPTHT", "OFFERDEPTHT", "NUMBIDS", "NUMOFFERS"});
  table->Insert(
      {QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), 1000, Fx("1500"), Fx("2500"), 7, 9});
  Strip depth(table.get(), sitDepth);
  const QFontMetrics metrics(depth.strip->PaintBox()->font());
  EXPECT_EQ(depth.Picture().Text, "1500  Total  2500");
  ASSERT_EQ(depth.Picture().Lines.size(), 2U);
  const TSecInfoPicture wide = depth.Picture();
  EXPECT_EQ(wide.Lines[0], wide.StartX + metrics.horizontalAdvance(QStringLiteral("1500")) +
                               metrics.horizontalAdvance(QStringLiteral("  ")) / 2);
  // Room for the values but not the label: the values alone, one line between them.
  const int bare = metrics.horizontalAdvance(QStringLiteral("1500  2500"));
  EXPECT_EQ(depth.Picture(bare + 2).Text, "1500  2500");
  EXPECT_EQ(depth.Picture(bare + 2).Lines.size(), 1U);
  EXPECT_TRUE(depth.Picture(bare).Asterisks);
  depth.strip->SetInfoIndex(1);
  EXPECT_EQ(depth.Picture().Text, "7  Orders  9");
  // The totals in pieces: times the lot of 1000.
  depth.strip->SetInfoIndex(2);
  EXPECT_TRUE(depth.Picture().Text.startsWith(QStringLiteral("1500000  ")));
  EXPECT_TRUE(depth.Picture().Text.endsWith(QStringLiteral("  2500000")));
  // The depth strip is light grey.
  QTest::qWait(10);
  EXPECT_EQ(depth.strip->PaintBox()->grab().toImage().pixelColor(1, 1),
            QColor::fromRgba(TfrSecInfo::kDepthBack));
}

TEST(SecInfoStrip, StepsChoosesAndHidesThroughItsOwnControls) {
  const auto table = Securities({"LAST", "CHANGE", "WAPRICE"});
  table->Insert({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), 1000, Fx("92.53"),
                 Fx("0.03"), Fx("92.51")});
  Strip price(table.get());
  ASSERT_TRUE(price.strip->isVisible());
  EXPECT_TRUE(price.strip->DefaultsModified()); // shown
  EXPECT_EQ(price.strip->PaintBox()->toolTip(), "Label LAST");
  // Double clicks step through the three items and back to the first.
  const int expected[] = {1, 2, 0};
  for (const int index : expected) {
    QTest::mouseDClick(price.strip->PaintBox(), Qt::LeftButton);
    EXPECT_EQ(price.strip->InfoIndex(), index);
  }
  EXPECT_EQ(price.strip->PaintBox()->toolTip(), "Label LAST");

  // The menu checks the item shown; a choice goes to the strip that opened it.
  price.strip->SetInfoIndex(2);
  Strip other(table.get());
  price.strip->PopupMenu(QPoint(0, 0));
  QMenu* menu = TInfoManager::Shared()->Popup(sitPrice).Popup();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().at(2)->isChecked());
  EXPECT_FALSE(menu->actions().at(0)->isChecked());
  menu->actions().at(1)->trigger();
  menu->hide();
  EXPECT_EQ(price.strip->InfoIndex(), 1);
  EXPECT_EQ(other.strip->InfoIndex(), 0);
  EXPECT_EQ(price.strip->PaintBox()->toolTip(), "Label CHANGE");
  // "Hide" hides it; a strip on its first item and hidden is at its defaults.
  price.strip->PopupMenu(QPoint(0, 0));
  menu->actions().last()->trigger();
  menu->hide();
  EXPECT_TRUE(price.strip->isHidden());
  EXPECT_TRUE(price.strip->DefaultsModified()); // item 1
  price.strip->ResetDefaults();
  EXPECT_FALSE(price.strip->DefaultsModified());
  EXPECT_EQ(price.strip->InfoTypeStr(), "Price");
  // An index the list has not falls back to the first item once shown.
  price.strip->SetInfoIndex(7);
  price.strip->show();
  EXPECT_EQ(price.strip->InfoIndex(), 0);
}

TEST(SecInfoStrip, ASecurityRowThatGoesIsForgotten) {
  const auto table = Securities({"LAST", "CHANGE"});
  table->Insert(
      {QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM"), 1000, Fx("92.53"), Fx("0.03")});
  table->Insert(
      {QStringLiteral("CETS"), QStringLiteral("EUR_RUB__TOM"), 1000, Fx("99.1"), Fx("0.1")});
  Strip price(table.get());
  ASSERT_TRUE(price.strip->Watching());
  // Another row going leaves the strip as it was.
  table->Delete({QStringLiteral("CETS"), QStringLiteral("EUR_RUB__TOM")});
  EXPECT_NE(price.strip->Security(), nullptr);
  table->Delete({QStringLiteral("CETS"), QStringLiteral("USD000UTSTOM")});
  EXPECT_EQ(price.strip->Security(), nullptr);
  EXPECT_FALSE(price.strip->Watching());
  EXPECT_TRUE(price.Picture().Text.isEmpty());
  QTest::qWait(10);
  EXPECT_FALSE(price.strip->PaintBox()->grab().isNull());
}

} // namespace
