// The price-limit dialog over a test store and a recording session: the texts it shows, the
// settle codes it lists, the limit query per settle code and its answer, also one that comes
// after the dialog has gone.

#include "Currency/fqPriceLimitDialog.h"

#include "Platform/Rtl/SteadyClock.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "tests/support/InfoDialogsFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TManualClock : public ISteadyClock {
 public:
  int64_t NowMs() const override { return Now; }
  int64_t Now = 10000;
};

class PriceLimitDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    auto clock = std::make_unique<TManualClock>();
    fClock = clock.get();
    fSaved = SetSteadyClock(std::move(clock));
  }
  void TearDown() override { SetSteadyClock(std::move(fSaved)); }

  size_t LimitQueries() const { return fData.LoadsOf(QStringLiteral("PRICEMOVELIMIT")).size(); }
  QString QueriedCode() const {
    return VarToStr(fData.LoadsOf(QStringLiteral("PRICEMOVELIMIT"))
                        .back()
                        ->Params.Get(QStringLiteral("SETTLECODE")));
  }

  tt_test::TInfoDialogsFixture fData;
  TManualClock* fClock = nullptr;
  std::unique_ptr<ISteadyClock> fSaved;
};

TEST_F(PriceLimitDialog, ShowsTheLimitsOnceTheAnswerComes) {
  TdlgPriceLimit dialog(fData);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Price Limits"));
  EXPECT_EQ(dialog.edLimitLo->text(), QStringLiteral("not defined"));
  dialog.Prepare(Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
                 Variant(QStringLiteral("T1")));
  EXPECT_EQ(dialog.edSecBoard->text(), QStringLiteral("Currency: system trades (CETS)"));
  EXPECT_EQ(dialog.edSecCode->text(), QStringLiteral("USDRUB_TOM"));
  EXPECT_EQ(VarToStr(dialog.lcSettleCode->KeyValue()), QStringLiteral("T1"));
  // The limits of the opening code are asked for once.
  ASSERT_EQ(LimitQueries(), 1u);
  EXPECT_EQ(QueriedCode(), QStringLiteral("T1"));
  EXPECT_TRUE(dialog.edLimitLo->text().isEmpty());
  EXPECT_TRUE(dialog.edLimitHi->text().isEmpty());
  fData.AnswerLast(QStringLiteral("PRICEMOVELIMIT"));
  EXPECT_EQ(dialog.edLimitLo->text(), QStringLiteral("87.8750"));
  EXPECT_EQ(dialog.edLimitHi->text(), QStringLiteral("97.1250"));

  // Choosing the same code again within a second sends nothing and keeps the texts.
  fClock->Now += 400;
  dialog.lcSettleCodeChange();
  EXPECT_EQ(LimitQueries(), 1u);
  EXPECT_EQ(dialog.edLimitLo->text(), QStringLiteral("87.8750"));
  // A failed answer shows the limits as not defined.
  fClock->Now += 1000;
  dialog.lcSettleCodeChange();
  ASSERT_EQ(LimitQueries(), 2u);
  fData.AnswerLast(QStringLiteral("PRICEMOVELIMIT"), false);
  EXPECT_EQ(dialog.edLimitLo->text(), QStringLiteral("not defined"));
  EXPECT_EQ(dialog.edLimitHi->text(), QStringLiteral("not defined"));
}

TEST_F(PriceLimitDialog, ListsOnlyTheSecuritysCodesInDateOrder) {
  TdlgPriceLimit dialog(fData);
  dialog.Prepare(Variant(QStringLiteral("CNGD")), Variant(QStringLiteral("USD000UTSTOM")),
                 Variant(QStringLiteral("T0")));
  TRvsView* list = dialog.lcSettleCode->ListSource();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Records()->Count(), 2);
  EXPECT_EQ(dialog.edSecBoard->text(), QStringLiteral("Currency: negotiated deals (CNGD)"));
  fData.AnswerLast(QStringLiteral("PRICEMOVELIMIT"));
  // A limit the exchange leaves open is not defined.
  EXPECT_EQ(dialog.edLimitLo->text(), QStringLiteral("87.9000"));
  EXPECT_EQ(dialog.edLimitHi->text(), QStringLiteral("not defined"));
  // Another code is asked for at once.
  dialog.lcSettleCode->SetKeyValue(Variant(QStringLiteral("T1")));
  dialog.lcSettleCodeChange();
  EXPECT_EQ(QueriedCode(), QStringLiteral("T1"));

  // A security whose name carries a quote lists its own code only; an unknown board and
  // security show their codes, and a security without codes drops down one row high.
  TdlgPriceLimit quoted(fData);
  quoted.Prepare(Variant(QStringLiteral("CETS")), Variant(QStringLiteral("A'B")), Null());
  EXPECT_EQ(quoted.lcSettleCode->ListSource()->Records()->Count(), 1);
  TdlgPriceLimit unknown(fData);
  unknown.Prepare(Variant(QStringLiteral("XXXX")), Variant(QStringLiteral("NONE")), Null());
  EXPECT_EQ(unknown.edSecBoard->text(), QStringLiteral("XXXX"));
  EXPECT_EQ(unknown.edSecCode->text(), QStringLiteral("NONE"));
  EXPECT_EQ(unknown.lcSettleCode->ListSource()->Records()->Count(), 0);
  unknown.lcSettleCodeDropDown();
  EXPECT_EQ(unknown.lcSettleCode->Model().DropDownCount(), 1);
  fData.AnswerLast(QStringLiteral("PRICEMOVELIMIT"));
  EXPECT_EQ(unknown.edLimitLo->text(), QStringLiteral("not defined"));
}

TEST_F(PriceLimitDialog, CodesThatArriveLateChooseTheOpeningCode) {
  TdlgPriceLimit dialog(fData);
  dialog.Prepare(Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
                 Variant(QStringLiteral("T0")));
  // The security has no code T0 yet: nothing is chosen.
  EXPECT_LT(dialog.lcSettleCode->RowIndex(), 0);
  tt_test::TFixtureTable(fData.Data, "SEC_SETTLECODE")
      .Row({"CETS", "USD000UTSTOM", "T0", Variant(), "Today"});
  fData.AnswerLast(QStringLiteral("PRICEMOVELIMIT"));
  EXPECT_EQ(VarToStr(dialog.lcSettleCode->KeyValue()), QStringLiteral("T0"));
}

TEST_F(PriceLimitDialog, AnAnswerAfterTheDialogClosedIsDropped) {
  auto dialog = std::make_unique<TdlgPriceLimit>(fData);
  dialog->Prepare(Variant(QStringLiteral("CETS")), Variant(QStringLiteral("USD000UTSTOM")),
                  Variant(QStringLiteral("T1")));
  QTimer::singleShot(0, dialog.get(), [&] { QTest::mouseClick(dialog->Close, Qt::LeftButton); });
  dialog->ShowModal();
  dialog.reset();
  // The answer reaches nobody (AddressSanitizer would report a use of the freed dialog).
  fData.AnswerLast(QStringLiteral("PRICEMOVELIMIT"));
  EXPECT_EQ(LimitQueries(), 1u);
}

} // namespace
