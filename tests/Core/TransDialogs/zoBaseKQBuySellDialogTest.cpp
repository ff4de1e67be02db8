// The repeat and buy/sell dialogs without windows: the side tabs by mode and BUYSELL, the
// refused tab change and Ctrl+Tab, "Repeat Last" over the real parameter storage, and
// "Restore" in change mode.

#include "Core/TransDialogs/zoBaseKQBuySellDialog.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Core/TransDialogs/zoTransSideControls.h"

#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Platform/Rtl/Input.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UserHome.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// An element frame that remembers what the dialog told it and gathers one field.
class TfrmRecorder : public TfrmBaseTransElem {
 public:
  explicit TfrmRecorder(TTransControl* parent) : TfrmBaseTransElem(parent, "frmRecorder") {
    Quantity = Add<TTransEdit>(QStringLiteral("Quantity"));
  }
  void DisplayParams(TRvsParams* params) override {
    Shown = params->Get(QStringLiteral("QUANTITY"));
    Quantity->SetText(Shown.IsEmpty() ? QString() : Shown.AsString());
    RepeatingWhenShown = Dialog()->Repeating();
  }
  void GatherParams(TRvsParams* params) override {
    params->Put(QStringLiteral("QUANTITY"), Variant(Quantity->Text()));
    params->Put(QStringLiteral("NEWPW"), Variant(QStringLiteral("secret")));
  }
  void BuySellChanged(QChar direction) override { Heard.push_back(direction); }

  TTransEdit* Quantity;
  Variant Shown;
  bool RepeatingWhenShown = false;
  std::vector<QChar> Heard;
};

class TdlgTestOrder : public TdlgBaseKQBuySell {
 public:
  using TdlgBaseKQBuySell::TdlgBaseKQBuySell;
  TfrmRecorder* Recorder = nullptr;

 protected:
  void BuildForm() override {
    TdlgBaseKQBuySell::BuildForm();
    Recorder = BuySellPanel()->Add<TfrmRecorder>();
  }
};

class TTestOrderMeta : public TKQDialogMeta {
 public:
  explicit TTestOrderMeta(IUlsoManager* port) : fPort(port) {}
  QString ClassName() const override { return QStringLiteral("TdlgTestOrder"); }
  QString DefaultTransName() const override { return QStringLiteral("ORDER"); }
  bool IsModal(TDialogMode) const override { return true; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgTestOrder(*this, owner, store, mode, market, fPort, nullptr);
  }

 private:
  IUlsoManager* fPort;
};

std::unique_ptr<TdlgTestOrder> OpenOrder(const TTestOrderMeta& meta, TDialogMode mode) {
  return std::unique_ptr<TdlgTestOrder>(
      static_cast<TdlgTestOrder*>(TdlgBaseTransaction::Create(meta, nullptr, nullptr, mode)));
}

KeyInput CtrlTab() {
  return KeyInput{9, 0, ssCtrl};
}

// The user's settings over a home of their own: the real parameter storage ("params.xml").
class TUserSettings {
 public:
  TUserSettings() {
    const QString root = QString::fromStdString(fFolder.Path());
    SetSettingsManagerFactory([root]() -> std::unique_ptr<TTarvoSettingsManager> {
      auto manager = std::make_unique<TKQSettingsManager>(true, nullptr, nullptr,
                                                          root + QStringLiteral("/exe"),
                                                          QStringList{QStringLiteral("tradeterm")});
      manager->SetFolder(root + QStringLiteral("/settings"));
      manager->SetUserID(QStringLiteral("MU0001"));
      return manager;
    });
  }
  ~TUserSettings() {
    FreeSettingsManager();
    SetSettingsManagerFactory({});
  }
  TUserSettings(const TUserSettings&) = delete;
  TUserSettings& operator=(const TUserSettings&) = delete;
  QString ParamsFile() const {
    return QString::fromStdString(fFolder.Path()) +
           QStringLiteral("/settings/Profiles/MU0001/params.xml");
  }

 private:
  tt_test::TUserHome fHome{"buysell-home"};
  tt_test::TempFolder fFolder{"buysell-settings"};
};

// The side the parameters choose, and what is left of the tabs, by mode.
TEST(BuySellDialog, SideTabsByModeAndBuySell) {
  struct Case {
    TDialogMode mode;
    const char* buySell; // null: no BUYSELL
    const char* tab;
    int tabsLeft;
    bool canToggle;
  };
  const Case cases[] = {
      {dmEnter, "S", "Sell", 2, true},   {dmEnter, "s", "Buy", 2, true},
      {dmEnter, "B", "Buy", 2, true},    {dmEnter, nullptr, "Buy", 2, true},
      {dmPacket, "S", "Sell", 2, true},  {dmEdit, "S", "Sell", 1, false},
      {dmEdit, "s", "Buy", 1, false},    {dmAmend, nullptr, "Buy", 1, false},
      {dmAccept, "S", "Sell", 1, false}, {dmCpEdit, "B", "Buy", 1, false},
  };
  tt_test::TFakeUlsoPort port;
  const TTestOrderMeta meta(&port);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << c.mode << " BUYSELL " << (c.buySell ? c.buySell : "(none)"));
    auto dialog = OpenOrder(meta, c.mode);
    TRvsParams params;
    params.Put(QStringLiteral("QUANTITY"), Variant(QStringLiteral("7")));
    if (c.buySell)
      params.Put(QStringLiteral("BUYSELL"), Variant(QString::fromLatin1(c.buySell)));
    dialog->RestoreParams(&params);
    const TTabControlModel& tabs = dialog->BuySell()->Tabs();
    EXPECT_EQ(dialog->BuySell()->ChosenTabText(), QString::fromLatin1(c.tab));
    EXPECT_EQ(tabs.Count(), c.tabsLeft);
    EXPECT_EQ(dialog->HasBuySell(), c.tabsLeft > 1);
    EXPECT_EQ(dialog->CanToggleBuySell(), c.canToggle);
    const QChar side = c.tab[0] == 'S' ? QChar(u'S') : QChar(u'B');
    EXPECT_EQ(dialog->GetDirection(), side);
    ASSERT_FALSE(dialog->Recorder->Heard.empty());
    EXPECT_EQ(dialog->Recorder->Heard.back(), side);
    EXPECT_TRUE(dialog->WindowMenuCaption().endsWith(QStringLiteral(" - ") + c.tab));
    TRvsParams gathered;
    dialog->GatherParams(&gathered);
    EXPECT_EQ(gathered.Get(QStringLiteral("BUYSELL")).AsString(), QString(side));
    // Without a main window the side has no entry colour.
    EXPECT_EQ(dialog->BuySellPanel()->FillColor(), 0xFFF5F5F5u);
  }
}

// Only new orders and packet entries may change side: the user's tab change and Ctrl+Tab are
// refused in the other modes, and taken (telling every frame) in these.
TEST(BuySellDialog, TabVetoAndCtrlTab) {
  tt_test::TFakeUlsoPort port;
  const TTestOrderMeta meta(&port);
  for (const TDialogMode mode : {dmEnter, dmPacket, dmEdit, dmAccept, dmCpEdit, dmAmend}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    auto dialog = OpenOrder(meta, mode);
    const bool mayChange = mode == dmEnter || mode == dmPacket;
    TTabControlModel& tabs = dialog->BuySell()->Tabs();
    ASSERT_EQ(tabs.Count(), 2); // nothing shown yet: both sides are there
    EXPECT_EQ(tabs.RequestTabIndex(1), mayChange);
    tabs.SetTabIndex(0);
    dialog->Recorder->Heard.clear();
    EXPECT_EQ(dialog->DispatchDialogKey(CtrlTab()), mayChange);
    EXPECT_EQ(dialog->GetDirection(), mayChange ? QChar(u'S') : QChar(u'B'));
    if (mayChange) {
      EXPECT_EQ(dialog->Recorder->Heard, std::vector<QChar>{QChar(u'S')});
      EXPECT_TRUE(dialog->DispatchDialogKey(CtrlTab()));
      EXPECT_EQ(dialog->GetDirection(), QChar(u'B'));
    } else {
      EXPECT_TRUE(dialog->Recorder->Heard.empty());
    }
    // Tab alone and Ctrl with another key are the window's.
    EXPECT_FALSE(dialog->DispatchDialogKey(KeyInput{9, 0, 0}));
    EXPECT_FALSE(dialog->DispatchDialogKey(KeyInput{'A', 0, ssCtrl}));
  }
}

TEST(BuySellDialog, RepeatButtonAndLinkByMode) {
  struct Case {
    TDialogMode mode;
    bool again;
    bool link;
    const char* caption;
  };
  const Case cases[] = {
      {dmEnter, false, true, "Repeat Last"}, {dmPacket, false, true, "Repeat Last"},
      {dmEdit, true, false, "Restore"},      {dmAccept, false, false, nullptr},
      {dmCpEdit, false, false, nullptr},     {dmAmend, false, false, nullptr},
  };
  tt_test::TFakeUlsoPort port;
  const TTestOrderMeta meta(&port);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    auto dialog = OpenOrder(meta, c.mode);
    EXPECT_EQ(dialog->Again()->Visible(), c.again);
    EXPECT_EQ(dialog->RepeatLink()->Visible(), c.link);
    if (c.again) {
      EXPECT_EQ(dialog->Again()->Caption(), QString::fromLatin1(c.caption));
    }
    if (c.link) {
      EXPECT_EQ(dialog->RepeatLink()->Caption(), QString::fromLatin1(c.caption));
    }
    // Escape presses Restore in change mode, Cancel elsewhere.
    EXPECT_EQ(dialog->CancelButton(), c.mode == dmEdit ? dialog->Again() : dialog->Cancel());
  }
}

// A dialog class that never executed offers nothing to repeat; after an order the next
// dialog of the class fills its frames with that order's parameters, which "params.xml" keeps
// without the secret one.
TEST(BuySellDialog, RepeatLastOverTheParameterStorage) {
  TUserSettings settings;
  tt_test::TFakeUlsoPort port;
  port.Reply = tt_test::TFakeUlsoPort::rmSuccess;
  port.ReplyParams = {QStringLiteral("ORDERNO=17")};
  const TTestOrderMeta meta(&port);
  {
    auto dialog = OpenOrder(meta, dmEnter);
    dialog->UpdateActions();
    EXPECT_FALSE(dialog->RepeatLink()->Enabled());
    EXPECT_EQ(dialog->RepeatLink()->FontColor(), 0xFFA9A9A9u);
    TRvsParams params;
    params.Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
    params.Put(QStringLiteral("QUANTITY"), Variant(QStringLiteral("25")));
    dialog->RestoreParams(&params);
    dialog->OkClick();
    ASSERT_EQ(port.Sent.size(), 1u);
    ASSERT_TRUE(tt_test::PumpUntil([&] { return dialog->ModalResult() != 0; }, 5000));
  }
  auto next = OpenOrder(meta, dmEnter);
  next->UpdateActions();
  ASSERT_NE(next->LastUsedParams(), nullptr);
  EXPECT_FALSE(next->LastUsedParams()->Find(QStringLiteral("NEWPW")));
  EXPECT_TRUE(next->RepeatLink()->Enabled());
  EXPECT_EQ(next->RepeatLink()->FontColor(), 0xFF000080u);
  next->RepeatLink()->Click();
  EXPECT_EQ(next->Recorder->Shown.AsString(), QStringLiteral("25"));
  EXPECT_TRUE(next->Recorder->RepeatingWhenShown);
  EXPECT_FALSE(next->Repeating());
  EXPECT_EQ(next->GetDirection(), QChar(u'S'));
  next.reset();

  FreeSettingsManager();
  QFile file(settings.ParamsFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << settings.ParamsFile().toStdString();
  const QByteArray written = file.readAll();
  EXPECT_TRUE(written.contains("QUANTITY")) << written.toStdString();
  EXPECT_FALSE(written.contains("NEWPW"));
  EXPECT_FALSE(written.contains("secret"));
}

// In change mode the button reads "Restore", is enabled with nothing stored, and sends the
// parameters the dialog was opened with, unchecked and unconfirmed, whatever the form holds.
TEST(BuySellDialog, RestoreSendsTheOpeningParameters) {
  TUserSettings settings;
  tt_test::TFakeUlsoPort port;
  port.ValidationAnswer = 7; // a check would refuse
  const TTestOrderMeta meta(&port);
  int confirmations = 0;
  const TTransactionConfirmation previous =
      SetTransactionConfirmation([&confirmations](const TTransConfirmRequest&) {
        ++confirmations;
        return false;
      });
  auto dialog = OpenOrder(meta, dmEdit);
  TRvsParams params;
  params.Put(QStringLiteral("ORDERNO"), Variant(int32_t(17)));
  params.Put(QStringLiteral("BUYSELL"), Variant(QStringLiteral("S")));
  params.Put(QStringLiteral("QUANTITY"), Variant(QStringLiteral("25")));
  dialog->RestoreParams(&params);
  dialog->UpdateActions();
  EXPECT_TRUE(dialog->Again()->Enabled());
  dialog->Recorder->Quantity->SetText(QStringLiteral("99"));
  dialog->Again()->Click();
  SetTransactionConfirmation(previous);
  ASSERT_EQ(port.Sent.size(), 1u);
  EXPECT_EQ(port.Sent[0]->Name, QStringLiteral("ORDER"));
  EXPECT_EQ(port.Sent[0]->Params.Get(QStringLiteral("QUANTITY")).AsString(), QStringLiteral("25"));
  EXPECT_EQ(port.Sent[0]->Params.Get(QStringLiteral("BUYSELL")).AsString(), QStringLiteral("S"));
  EXPECT_EQ(confirmations, 0);
  EXPECT_EQ(port.ValidateCalls, 0);
  // While the reply is awaited nothing can be restored again.
  dialog->UpdateActions();
  EXPECT_FALSE(dialog->Again()->Enabled());
  port.Succeed(0);
}

} // namespace
