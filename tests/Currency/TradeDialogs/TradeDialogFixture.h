#pragma once
// What the headless tests of the edition's trade dialogs share: the fake facade `TPort` as the
// dialogs' manager, the confirmation answered yes with its questions kept, a fake text
// measurer, and the store's tables a dialog looks its choices up in (BOARDS, SECURITIES, FIRMS,
// USERS, TRDACC, CLIENTCODES). BOARDS, FIRMS (with the demo firm) and CLIENTCODES have their
// columns; each test adds its rows, its securities and its users. A test dialog's user is an
// administrator while TTestAdministrator::Admin is set; every fixture clears it again.

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/FakeUiServices.h"
#include "tests/support/FixtureTables.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace tt_test {

struct TTestAdministrator {
  static inline bool Admin = false;
};

// `TDialog` whose user is an administrator while TTestAdministrator::Admin is set.
template <class TDialog> class TTestDialog : public TDialog, public TTestAdministrator {
 public:
  using TDialog::TDialog;

 protected:
  bool IsAdministrator() const override { return Admin; }
};

// The dialog class `TMeta` making `TDialog` (a TTestDialog of its dialog).
template <class TMeta, class TDialog> class TTestDialogMeta : public TMeta {
 public:
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TDialog(*this, owner, store, mode, market, TdlgBaseKQ::DefaultManager(), nullptr);
  }
};

template <class TPort> struct TradeDialogFixture : ::testing::Test {
  TradeDialogFixture() {
    RegisterFixedVariantType();
    TdlgBaseKQ::SetDefaultManager(&port, nullptr);
    fConfirmation = SetTransactionConfirmation([this](const TTransConfirmRequest& request) {
      questions << request.Question;
      return true;
    });
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Column("TYPE", dtInteger).Key("FIRMID");
    firms.Row({"MB0001", "Demo Bank", int32_t(1)});
    clients.Chars("FIRMID", 12).Chars("CLIENTCODE", 12).Chars("CLIENTTYPE", 1).Chars("DETAILS", 20);
  }
  ~TradeDialogFixture() override {
    SetTransactionConfirmation(fConfirmation);
    TdlgBaseKQ::SetDefaultManager(nullptr, nullptr);
    TTestAdministrator::Admin = false;
  }

  // The demo trader MU0001 of the demo firm and its trading account MB0001TA0001.
  void DemoTrader() {
    users.Chars("USERID", 12).Chars("USERNAME", 40).Chars("FIRMID", 12).Key("USERID");
    users.Row({"MU0001", "Demo Trader", "MB0001"});
    accounts.Chars("TRDACCID", 12).Chars("FIRMID", 12).Chars("DESCRIPTION", 30);
    accounts.Chars("BANKACCID", 12).Chars("CLEARINGBANKACCID", 12).Chars("TRDACCTYPE", 1);
    accounts.Chars("FIRSTLEVEL", 1).Key("TRDACCID");
    accounts.Row({"MB0001TA0001", "MB0001", "Own", "MB0001BA0001", "", "O", "Y"});
  }

  // A dialog of `meta` opened in `mode`, showing `shown`; its parameters are not kept.
  template <class TResult>
  std::unique_ptr<TResult> OpenDialog(const TTransDialogMeta& meta,
                                      const std::map<QString, QString>& shown,
                                      TDialogMode mode = dmEnter) {
    std::unique_ptr<TResult> dialog(
        static_cast<TResult*>(TdlgBaseTransaction::Create(meta, nullptr, &store, mode)));
    dialog->SaveLastUsedParams = false;
    TRvsParams params;
    for (const auto& [name, value] : shown)
      params.Put(name, Variant(value));
    dialog->RestoreParams(&params);
    return dialog;
  }

  // A gathered parameter: absent, empty for null, else its text without padding (a blank
  // value, such as a blank side " ", as it is).
  static std::optional<QString> Gathered(const TRvsParams& params, const char* name) {
    const TRvsParam* param = params.Find(QString::fromLatin1(name));
    if (!param)
      return std::nullopt;
    if (VarIsEmptyOrNull(param->Value()))
      return QString();
    const QString text = VarToStr(param->Value());
    return text.trimmed().isEmpty() ? text : text.trimmed();
  }

  ServiceScope<ITextMeasurer> measurer{SetTextMeasurer, new TFakeTextMeasurer};
  TPort port;
  TRvsStore store{QStringLiteral("IFACE")};
  TFixtureTable boards{store, "BOARDS"};
  TFixtureTable secs{store, "SECURITIES"};
  TFixtureTable firms{store, "FIRMS"};
  TFixtureTable users{store, "USERS"};
  TFixtureTable accounts{store, "TRDACC"};
  TFixtureTable clients{store, "CLIENTCODES"};
  QStringList questions;

 private:
  TTransactionConfirmation fConfirmation;
};

} // namespace tt_test
