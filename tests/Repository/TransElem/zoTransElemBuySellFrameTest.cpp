// The buy/sell element without windows: BUYSELL shown and gathered with the choice letters
// (" " for none), enabled by mode, the dialog tinted unless told not to, and the dialog's
// toggling of the element.

#include "Repository/TransElem/zoTransElemBuySellFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/FakeUlsoPort.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TdlgTestSide : public TdlgBaseKQ {
 public:
  using TdlgBaseKQ::TdlgBaseKQ;
  // Set by BuildForm, which has to run after construction: called from a base constructor, the
  // override would not be reached and this initializer would clear the pointer anyway.
  TfrmTransElemBuySell* Element = nullptr;

 protected:
  void BuildForm() override {
    TdlgBaseKQ::BuildForm();
    Element = Add<TfrmTransElemBuySell>();
  }
};

// Create builds the dialog through NewInstance, which passes on this object and the port, so both
// are declared before the dialogs in each test and outlive them.
class TTestSideMeta : public TKQDialogMeta {
 public:
  explicit TTestSideMeta(IUlsoManager* port) : fPort(port) {}
  QString ClassName() const override { return QStringLiteral("TdlgTestSide"); }
  bool IsModal(TDialogMode) const override { return true; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgTestSide(*this, owner, store, mode, market, fPort, nullptr);
  }

 private:
  IUlsoManager* fPort;
};

// The cast holds because NewInstance of this meta makes no other type. The dialog is given no
// owner, so the unique_ptr alone deletes it.
std::unique_ptr<TdlgTestSide> OpenSide(const TTestSideMeta& meta, TDialogMode mode) {
  return std::unique_ptr<TdlgTestSide>(
      static_cast<TdlgTestSide*>(TdlgBaseTransaction::Create(meta, nullptr, nullptr, mode)));
}

TEST(BuySellElement, ShowsAndGathersTheSide) {
  struct Case {
    const char* shown; // null: no BUYSELL
    int checked;
    const char* gathered;
  };
  // Index 0 is buy and 1 is sell. An unknown letter such as "X" selects nothing and is gathered as
  // a blank, not handed back as it came.
  const Case cases[] = {
      {nullptr, -1, " "}, {"B", 0, "B"}, {"S", 1, "S"}, {"X", -1, " "}, {" ", -1, " "},
  };
  tt_test::TFakeUlsoPort port;
  const TTestSideMeta meta(&port);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown ? c.shown : "(none)");
    auto dialog = OpenSide(meta, dmEnter);
    TRvsParams params;
    // Keeps the set from being empty, so the case without BUYSELL tests a missing parameter among
    // others.
    params.Put(QStringLiteral("PRICE"), Variant(int32_t(1)));
    if (c.shown)
      params.Put(QStringLiteral("BUYSELL"), Variant(QString::fromLatin1(c.shown)));
    dialog->RestoreParams(&params);
    EXPECT_EQ(dialog->Element->BuySell()->ItemIndex(), c.checked);
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    EXPECT_EQ(gathered.Get(QStringLiteral("BUYSELL")).AsString(), QString::fromLatin1(c.gathered));
    // No main window: every side has the plain colour.
    EXPECT_EQ(dialog->FillColor(), 0xFFF5F5F5u);
  }
}

TEST(BuySellElement, EnabledByModeAndToggledByTheDialog) {
  tt_test::TFakeUlsoPort port;
  const TTestSideMeta meta(&port);
  // Only the two modes that enter a new order leave the side open to change; in the other four it
  // is fixed.
  for (const TDialogMode mode : {dmEnter, dmPacket, dmEdit, dmAccept, dmCpEdit, dmAmend}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    auto dialog = OpenSide(meta, mode);
    EXPECT_EQ(dialog->Element->Enabled(), mode == dmEnter || mode == dmPacket);
  }
  auto dialog = OpenSide(meta, dmEnter);
  EXPECT_TRUE(dialog->HasBuySell());
  // From no choice (-1) the first toggle selects buy, the second moves on to sell.
  dialog->ToggleBuySell();
  EXPECT_EQ(dialog->Element->BuySell()->ItemIndex(), 0);
  dialog->ToggleBuySell();
  EXPECT_EQ(dialog->Element->BuySell()->ItemIndex(), 1);
}

TEST(BuySellElement, DontColorizeLeavesTheDialogAlone) {
  tt_test::TFakeUlsoPort port;
  const TTestSideMeta meta(&port);
  auto dialog = OpenSide(meta, dmEnter);
  const uint32_t before = dialog->FillColor();
  // Set before the restore, since restoring "S" would already tint the dialog.
  dialog->Element->DontColorize = true;
  TRvsParams params;
  params.Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
  dialog->RestoreParams(&params);
  // The side changes a second time, now by a choice in the element itself, so both ways to a tint
  // are covered.
  dialog->Element->OptionBuy()->SetChecked(true);
  EXPECT_EQ(dialog->FillColor(), before);
  // Guards the check above: were the untouched colour equal to the plain side colour, a tinted
  // dialog would pass unnoticed.
  EXPECT_NE(before, 0xFFF5F5F5u);
}

} // namespace
