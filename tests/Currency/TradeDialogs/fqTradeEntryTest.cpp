// The member chooser of an administrator's entry dialogs over real store tables, the user-firm
// junction and the fake facade, as a table over the order, swap order and dual order dialogs,
// with and without client codes, the firm lists showing ids or names first: the member's firm
// becomes the trading-account firm of every side, chosen in that frame's list, and the side's
// account frame follows it; no member chosen goes back to the session's firm.

#include "Currency/fqDualOrderDialog.h"
#include "Currency/fqOrderDialog.h"
#include "Currency/fqOrderSwapDialog.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTradeEntry.h"
#include "Currency/zoAccount.h"
#include "Repository/TransElem/zoTransElemFirmFrame.h"
#include "Repository/TransElem/zoTransElemMemberFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "tests/Currency/TradeDialogs/TradeDialogFixture.h"
#include "tests/support/FakeElemPort.h"
#include "tests/support/FakeMainWindowUi.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tt_test;

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

class TEntryPort : public TFakeElemPort {
 public:
  QStringList TransactionFields(const QString&) const override {
    QStringList fields{S("SECBOARD"), S("SECCODE"), S("BUYSELL"),  S("PRICE"),  S("QUANTITY"),
                       S("HIDDEN"),   S("ACCOUNT"), S("MKTLIMIT"), S("FIRMID"), S("SPLITFLAG")};
    if (ClientCodes)
      fields << S("CLIENTCODE");
    return fields;
  }
  bool ClientCodes = true;
};

// The main window of an administrator, whom the member frame offers itself to; its catalogue
// holds the side colours the dual dialog's boxes take.
class TAdminMain : public TfmBaseMain {
 public:
  explicit TAdminMain(IMainWindowUi& ui) : TfmBaseMain(ui, {}, {}, QString()) {
    ReplaceActionCatalogue(CreateActionCatalogue());
  }
  bool IsAdministrator() override { return true; }
};

// What a case reads of its dialog: the member frame and the account frames of each side.
struct TEntryView {
  TfrmTransElemMember* Member = nullptr;
  std::vector<TEntryAccountSide> Sides;
};

struct TradeEntryFixture : TradeDialogFixture<TEntryPort> {
  TradeEntryFixture() {
    port.OrderMethods = {{S("CETS"), 0x1000003u}};
    boards.Row({"CETS", "Main"});
    secs.CurrencyPairColumns()
        .Chars("INSTRTYPE", 1)
        .Column("DECIMALS", dtInteger)
        .Column("MINSTEP", dtDouble)
        .Column("LOTSIZE", dtInteger)
        .Column("FIXINGDATE", dtDouble)
        .Key("SECBOARD,SECCODE");
    secs.Row({"CETS", "USD000UTSTOM", "USD000UTSTOM", true, 2.0, "USD", "RUB", "USD/RUB", "TOM",
              "C", int32_t(4), 0.0025, int32_t(1000), Variant::Null()});
    secs.Row({"CETS", "USD000TODTOM", "USD000TODTOM", true, 2.0, "USD", "RUB", "USD/RUB", "TDTM",
              "W", int32_t(4), 0.0001, int32_t(1000), Variant::Null()});
    firms.Row({"MB0002", "Second Bank", int32_t(1)});
    users.Chars("USERID", 12).Chars("USERNAME", 40).Chars("FIRMID", 12).Chars("STATUS", 1);
    users.Column("USERTYPE", dtInteger).Key("USERID");
    users.Row({"MU0001", "Demo Trader", "MB0001", "A", int32_t(1)});
    users.Row({"MU0002", "Second Trader", "MB0002", "A", int32_t(1)});
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Chars("BANKACCID", 12).Chars("CLEARINGBANKACCID", 12).Chars("TRDACCTYPE", 1);
    accounts.Chars("FIRSTLEVEL", 1).Chars("TYPE", 1).Key("TRDACCID");
    accounts.Row({"MB0001TA0001", "MB0001", "Own", "MB0001BA0001", "", "O", "Y", "D"});
    accounts.Row({"MB0002TA0001", "MB0002", "Second", "MB0002BA0001", "", "O", "Y", "D"});
    junction.SetStore(&store);
    InitializeCurrencySettings();
  }
  ~TradeEntryFixture() override { GVProfile()->NamesInsteadOfIds = false; }

  FakeMainWindowUi ui;
  TAdminMain main{ui};
  TUserFirmJunction junction;
  TTestDialogMeta<TTransOrderMeta, TTestDialog<TdlgTransOrder>> orderMeta;
  TTestDialogMeta<TTransOrderSwapMeta, TTestDialog<TdlgTransOrderSwap>> swapMeta;
  TTestDialogMeta<TDualOrderMeta, TTestDialog<TdlgDualOrder>> dualMeta;
};

// The firm each side's account frame is on: the default account's without client codes, the
// trading-account group's with them.
QString AccountFirm(const TEntryAccountSide& side) {
  if (side.Account)
    return side.Account->FirmID();
  return side.TrdAcc ? side.TrdAcc->FirmID() : S("<no account frame>");
}

TEST_F(TradeEntryFixture, TheMembersFirmBecomesEverySidesTradingAccountFirm) {
  const auto single = [](auto& dialog) {
    return TEntryView{dialog.frmMember(),
                      {{dialog.frmTrdAccFirm(), dialog.frmTrdAcc(), dialog.Account()}}};
  };
  const auto dual = [](TdlgDualBase& dialog) {
    return TEntryView{dialog.frmMember(),
                      {{dialog.frmTrdAccFirmBuy(), dialog.frmTrdAccBuy(), dialog.AccountBuy()},
                       {dialog.frmTrdAccFirmSell(), dialog.frmTrdAccSell(), dialog.AccountSell()}}};
  };
  struct Case {
    const char* name;
    const TTransDialogMeta* meta;
    std::function<TEntryView(TdlgBaseKQ&)> view;
  };
  const std::vector<Case> cases{
      {"order", &orderMeta,
       [&](TdlgBaseKQ& d) { return single(dynamic_cast<TdlgTransOrder&>(d)); }},
      {"swap order", &swapMeta,
       [&](TdlgBaseKQ& d) { return single(dynamic_cast<TdlgTransOrderSwap&>(d)); }},
      {"dual order", &dualMeta,
       [&](TdlgBaseKQ& d) { return dual(dynamic_cast<TdlgDualBase&>(d)); }},
  };
  TTestAdministrator::Admin = true;
  for (const bool namesFirst : {false, true})
    for (const bool clientCodes : {true, false}) {
      // Names first, the firm's text in its list is "Second Bank MB0002", not its id.
      GVProfile()->NamesInsteadOfIds = namesFirst;
      port.ClientCodes = clientCodes;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (clientCodes ? ", client codes" : ", no client codes") +
                     (namesFirst ? ", names first" : ", ids first"));
        auto dialog = OpenDialog<TdlgBaseKQ>(*c.meta, {{S("BUYSELL"), S("B")}});
        ASSERT_NE(dialog, nullptr);
        const TEntryView view = c.view(*dialog);
        ASSERT_NE(view.Member, nullptr);
        ASSERT_TRUE(view.Member->Visible());
        for (const TEntryAccountSide& side : view.Sides) {
          ASSERT_NE(side.TrdAccFirm, nullptr);
          EXPECT_EQ(side.TrdAccFirm->FirmID(), S("MB0001"));
          EXPECT_EQ(side.Account != nullptr, !clientCodes);
        }

        view.Member->lcFirm()->SetKeyValue(Variant(S("MB0002")));
        for (const TEntryAccountSide& side : view.Sides) {
          // Chosen in the firm frame's own list, not left as a bare text that matches none.
          EXPECT_EQ(side.TrdAccFirm->FirmID(), S("MB0002"));
          EXPECT_TRUE(side.TrdAccFirm->lcFirm()->HasRow());
          EXPECT_EQ(AccountFirm(side), S("MB0002"));
        }

        view.Member->lcFirm()->SetKeyValue(Variant::Null());
        for (const TEntryAccountSide& side : view.Sides) {
          EXPECT_EQ(side.TrdAccFirm->FirmID(), S("MB0001"));
          EXPECT_TRUE(side.TrdAccFirm->lcFirm()->HasRow());
          EXPECT_EQ(AccountFirm(side), S("MB0001"));
        }
      }
    }
}

} // namespace
