// The dialog model over the real settings: the last used parameters in "params.xml" without
// secrets, and the trading profile's options (five instances, asynchronous transactions).
#include "Base/zoKQSettings.h"
#include "Base/zoSettings.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestOrderDialog.h"
#include "tests/support/UserHome.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using tt_test::TdlgTestOrder;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// The order dialog's class that adds the trader's password to every order.
class TPasswordOrderMeta : public tt_test::TTestOrderMeta {
 public:
  TPasswordOrderMeta() : TTestOrderMeta(S("TdlgPasswordOrder")) {}
  // Adds the password to the parameters about to be sent. It therefore passes through the same set
  // from which the last used values are kept, and the storage test checks that it is dropped
  // there.
  void BeforeExecute(QString& transName, TRvsParams* params) const override {
    (void)transName;
    params->Put(S("TRADEPW"), Variant(S("s3cr3t-Word")));
  }
};

// Points the process-wide hooks (settings factory, confirmation) at this test's own folder and
// answers, and takes them back at the end. Both metas send to the fake port, where the tests read
// the orders and decide on the reply.
struct TSettingsFixture : ::testing::Test {
  TSettingsFixture() {
    RegisterFixedVariantType();
    const QString folder = home.Home() + S("/settings");
    // The folder is captured by value, because the factory can be called after the constructor has
    // returned.
    SetSettingsManagerFactory([folder] {
      auto manager = std::make_unique<TKQSettingsManager>(false, nullptr, nullptr, folder,
                                                          QStringList{S("tradeterm")});
      manager->SetFolder(folder);
      return manager;
    });
    RegisterNonModalDialogs({S("TdlgTestOrder"), S("TdlgPasswordOrder")});
    meta.Manager = &port;
    passwordMeta.Manager = &port;
    // Answers yes to each confirmation, so that OkClick can go on to send without a user.
    SetTransactionConfirmation([](const TTransConfirmRequest&) { return true; });
  }
  ~TSettingsFixture() override {
    SetTransactionConfirmation({});
    // Walks over a copy of the list, so a dialog that leaves the list when deleted does not
    // disturb the loop. The dialogs go here, before the store and the port, which are members and
    // outlive this body.
    for (TdlgBaseTransaction* dialog : std::vector(TdlgBaseTransaction::Dialogs()))
      delete dialog;
    FreeSettingsManager();
    // The factory holds the path of this test's folder and must not serve the next test.
    SetSettingsManagerFactory({});
  }
  TKQProfile& Profile() { return *KQSettings()->Profile(); }
  // The cast is unchecked, so `of` must be a meta whose dialog is a TdlgTestOrder.
  TdlgTestOrder* Open(const TTransDialogMeta& of, TDialogMode mode = dmEnter) {
    return static_cast<TdlgTestOrder*>(TdlgBaseTransaction::Create(of, nullptr, &store, mode));
  }
  // Every "params.xml" under the home, read.
  QString ParamsFiles() const {
    // A file that is missing or cannot be opened adds nothing, so an empty result is no error
    // here.
    QString text;
    QDirIterator it(home.Home(), {S("params.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (file.open(QIODevice::ReadOnly))
        text += QString::fromUtf8(file.readAll());
    }
    return text;
  }

  // Declared first and so destroyed last, after the members that follow.
  tt_test::TUserHome home{"tt-transdialogs"};
  TRvsStore store{S("IFACE")};
  tt_test::TFakeUlsoPort port;
  tt_test::TTestOrderMeta meta;
  TPasswordOrderMeta passwordMeta;
};

TEST_F(TSettingsFixture, LastUsedParametersAreStoredWithoutSecrets) {
  Profile().AsyncTransactions = true; // no success message
  TdlgTestOrder* dialog = Open(passwordMeta);
  dialog->ShowModal();
  dialog->Type(S("CETS"), S("USD000UTSTOM"), u'S', S("92.5"), S("4"), S("MB0001TA0001"));
  dialog->OkClick();
  // The transaction needs the password: it goes to the facade ...
  ASSERT_EQ(port.Sent.size(), 1u);
  EXPECT_EQ(VarToStr(port.Sent[0]->Params.Get(S("TRADEPW"))), S("s3cr3t-Word"));
  // ... but neither the storage nor the file keeps it.
  const TTarvoStorageItem& item = KQSettings()->Storage()->Find(S("TdlgPasswordOrder"));
  ASSERT_NE(item.Params(), nullptr);
  EXPECT_EQ(item.Params()->Find(S("TRADEPW")), nullptr);
  // An ordinary value is still there: the secret was taken out, not the whole record dropped.
  EXPECT_EQ(VarToStr(item.Params()->Get(S("QUANTITY"))), S("4"));
  const QString files = ParamsFiles();
  // Shows that the file was written and read. Without it the two checks below would also pass on
  // an empty text.
  EXPECT_TRUE(files.contains(S("MB0001TA0001"))) << files.toStdString();
  EXPECT_FALSE(files.contains(S("s3cr3t-Word")));
  EXPECT_FALSE(files.contains(S("TRADEPW")));
  // The reply comes only now, so the checks above also show that storing does not wait for
  // success.
  port.Succeed(0, {S("ORDERNO=5")});
  EXPECT_EQ(dialog->ModalResult(), 1);
}

TEST_F(TSettingsFixture, AcceptingStoresNothing) {
  TdlgTestOrder* dialog = Open(meta, dmAccept);
  dialog->Type(S("CETS"), S("USD000UTSTOM"), u'B', S("92.5"), S("4"), S("A1"));
  dialog->OkClick();
  // The order did go out, so the empty storage below is not due to a refused one.
  ASSERT_EQ(port.Sent.size(), 1u);
  EXPECT_EQ(KQSettings()->Storage()->Find(S("TdlgTestOrder")).Params(), nullptr);
}

TEST_F(TSettingsFixture, NonModalInstancesFollowTheProfile) {
  struct Case {
    const char* name;
    bool multiple;
    bool modal;
    int opened;   // dialogs asked for
    int distinct; // instances made
  };
  // With five instances, requests one to five make new dialogs and the sixth gets the first one
  // again. Seven requests thus yield five distinct pointers.
  const Case cases[] = {
      {"one instance: reused at once", false, false, 3, 1},
      {"five instances, the sixth reuses the first", true, false, 7, 5},
      {"modal dialogs are never reused", true, true, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Profile().MultipleOrderDialog = c.multiple;
    Profile().ModalDialogs = c.modal;
    std::vector<TdlgTestOrder*> opened;
    for (int i = 0; i < c.opened; ++i) {
      TdlgTestOrder* dialog = Open(meta);
      if (!c.modal)
        dialog->ShowModal();
      opened.push_back(dialog);
    }
    // Sorted as a copy, since `opened` must keep the order of the requests for the index checks
    // below.
    std::vector<TdlgTestOrder*> distinct = opened;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(int(distinct.size()), c.distinct);
    if (c.multiple && !c.modal) {
      EXPECT_EQ(opened[5], opened[0]);
      EXPECT_EQ(opened[0]->Caption(), S("Enter order: 1"));
      EXPECT_EQ(opened[4]->Caption(), S("Enter order: 5"));
    }
    // Deletes by the distinct pointers: `opened` can hold the same dialog several times. The next
    // case then starts without leftover instances.
    for (TdlgTestOrder* dialog : distinct)
      delete dialog;
  }
}

TEST_F(TSettingsFixture, TheSuccessMessageFollowsAsyncTransactions) {
  for (const bool async : {false, true}) {
    SCOPED_TRACE(async);
    Profile().AsyncTransactions = async;
    // Emptied so that index 0 in Succeed means the order of this round.
    port.Sent.clear();
    TdlgTestOrder* dialog = Open(meta, dmEdit);
    dialog->Type(S("CETS"), S("USD000UTSTOM"), u'B', S("92.5"), S("4"), S("A1"));
    dialog->OkClick();
    tt_test::ScriptedTaskDialogs answers;
    // One answer is queued only when a message is due. Pending then shows that it was used up, and
    // the count of questions shows that the asynchronous round asked nothing.
    if (!async)
      answers.Answer(mrOk, S("entered"));
    port.Succeed(0, {S("ORDERNO=9")}, S("Order 9 entered"));
    EXPECT_EQ(dialog->ModalResult(), 1);
    EXPECT_EQ(answers.Pending(), 0u);
    EXPECT_EQ(answers.Questions().size(), async ? 0u : 1u);
    delete dialog;
  }
}

} // namespace
