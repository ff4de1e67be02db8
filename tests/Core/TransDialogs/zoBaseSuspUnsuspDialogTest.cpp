// The suspend and resume dialog base without windows: the action tabs by mode, Ctrl+Tab,
// the panel's colour, the subject text of the panel and the captions and question built
// from it.

#include "Core/TransDialogs/zoBaseSuspUnsuspDialog.h"
#include "Core/TransDialogs/zoBaseTransElem.h"
#include "Core/TransDialogs/zoTransSideControls.h"

#include "Platform/Rtl/Input.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/FakeUlsoPort.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A frame with two combos whose texts make up the subject, the firm first and the user after it.
// Neither has a chosen item at the start, so the subject is empty until a test picks one.
class TfrmSubject : public TfrmBaseTransElem {
 public:
  explicit TfrmSubject(TTransControl* parent) : TfrmBaseTransElem(parent, "frmSubject") {
    Firm = Add<TTransComboBox>(QStringLiteral("Firm"));
    Firm->SetItems({QStringLiteral("MB0001"), QStringLiteral("MB0002")});
    User = Add<TTransComboBox>(QStringLiteral("User"));
    User->SetItems({QStringLiteral("MU0001")});
  }
  TTransComboBox* Firm;
  TTransComboBox* User;
};

class TdlgTestSusp : public TdlgBaseKQSuspUnsusp {
 public:
  using TdlgBaseKQSuspUnsusp::TdlgBaseKQSuspUnsusp;
  TTransComboBox* Board = nullptr;
  TfrmSubject* Subject = nullptr;

 protected:
  void BuildForm() override {
    // The inherited form is built first, because the controls below are added to its panel.
    TdlgBaseKQSuspUnsusp::BuildForm();
    // The order of these additions matters to the subject text: the walk meets the board's combo
    // first and then the frame.
    Board = SuspUnsuspPanel()->Add<TTransComboBox>(QStringLiteral("Board"));
    Board->SetItems({QStringLiteral("CETS")});
    Subject = SuspUnsuspPanel()->Add<TfrmSubject>();
  }
};

class TTestSuspMeta : public TKQDialogMeta {
 public:
  // The port is only borrowed, so it must outlive the meta and the dialogs made from it.
  explicit TTestSuspMeta(IUlsoManager* port) : fPort(port) {}
  QString ClassName() const override { return QStringLiteral("TdlgTestSusp"); }
  QString DefaultTransName() const override { return QStringLiteral("SUSP_USER"); }
  // Being modal in all modes keeps Create from handing back a dialog that is already open, so each
  // pass of the mode loop gets its own.
  bool IsModal(TDialogMode) const override { return true; }
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override {
    return new TdlgTestSusp(*this, owner, store, mode, market, fPort, nullptr);
  }

 private:
  IUlsoManager* fPort;
};

std::unique_ptr<TdlgTestSusp> OpenSusp(const TTestSuspMeta& meta, TDialogMode mode) {
  // The cast holds because this meta's NewInstance makes nothing but TdlgTestSusp. The caller
  // becomes the owner, and the dialog works without a store.
  return std::unique_ptr<TdlgTestSusp>(
      static_cast<TdlgTestSusp*>(TdlgBaseTransaction::Create(meta, nullptr, nullptr, mode)));
}

TEST(SuspUnsuspDialog, ActionChangesOnlyInEnterAndPacketModes) {
  tt_test::TFakeUlsoPort port;
  const TTestSuspMeta meta(&port);
  const KeyInput ctrlTab{9, 0, ssCtrl};
  for (const TDialogMode mode : {dmEnter, dmPacket, dmEdit, dmAccept, dmCpEdit, dmAmend}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    const bool mayChange = mode == dmEnter || mode == dmPacket;
    auto dialog = OpenSusp(meta, mode);
    TTabControlModel& tabs = dialog->SuspUnsusp()->Tabs();
    ASSERT_EQ(tabs.Count(), 2);
    EXPECT_EQ(dialog->SuspUnsusp()->ChosenTabText(), QStringLiteral("Suspend"));
    // RequestTabIndex can be refused and answers whether the change was allowed, while SetTabIndex
    // on the next line sets the tab in every mode. That puts all modes on the resume tab before
    // the key is tried.
    EXPECT_EQ(tabs.RequestTabIndex(1), mayChange);
    tabs.SetTabIndex(1);
    // Ctrl+Tab on the resume tab goes back to the suspend tab.
    EXPECT_EQ(dialog->DispatchDialogKey(ctrlTab), mayChange);
    // In dmEnter the key moves the tab from 1 to 0; in dmEdit it is not handled and the tab stays
    // at 1.
    EXPECT_EQ(tabs.TabIndex(), mayChange ? 0 : 1);
    // Tab without Ctrl is not taken by the dialog in any of the modes.
    EXPECT_FALSE(dialog->DispatchDialogKey(KeyInput{9, 0, 0}));
    // Without a main window neither action has an entry colour.
    EXPECT_EQ(dialog->SuspUnsuspPanel()->FillColor(), 0xFFD3D3D3u);
  }
}

TEST(SuspUnsuspDialog, SubjectTextCaptionAndQuestion) {
  tt_test::TFakeUlsoPort port;
  const TTestSuspMeta meta(&port);
  auto dialog = OpenSusp(meta, dmEnter);
  // Kept from before anything is chosen, so that the later captions can be checked as this text
  // plus a suffix.
  const QString plain = dialog->WindowMenuCaption();
  // No lookup text on the panel: the inherited caption alone.
  EXPECT_EQ(dialog->SubjectText(), QString());
  EXPECT_FALSE(plain.contains(QStringLiteral(" - ")));

  // The board's combo comes before the element frame, whose own text ends the walk.
  dialog->Board->SetItemIndex(0);
  // The board is chosen now, but the frame's text decides the result and is still empty.
  EXPECT_EQ(dialog->SubjectText(), QString());
  dialog->Subject->Firm->SetItemIndex(1);
  dialog->Subject->User->SetItemIndex(0);
  EXPECT_EQ(dialog->SubjectText(), QStringLiteral("MB0002 MU0001"));
  EXPECT_EQ(dialog->WindowMenuCaption(), plain + QStringLiteral(" - Suspend MB0002 MU0001"));
  dialog->SuspUnsusp()->Tabs().SetTabIndex(1);
  // Only the action word follows the tab; the subject stays as it was.
  EXPECT_EQ(dialog->WindowMenuCaption(), plain + QStringLiteral(" - Unsuspend MB0002 MU0001"));

  QString question;
  // The handler is shared by the program and refers to a local string, so the previous one is put
  // back right after Confirm. Its false answer is what Confirm returns.
  const TTransactionConfirmation previous =
      SetTransactionConfirmation([&question](const TTransConfirmRequest& request) {
        question = request.Question;
        return false;
      });
  TRvsParams params;
  EXPECT_FALSE(dialog->Confirm(&params));
  SetTransactionConfirmation(previous);
  EXPECT_EQ(question, QStringLiteral("Unsuspend MB0002 MU0001"));

  // Without a frame the panel's combos are joined by blanks.
  TTransPanel panel;
  auto* first = panel.Add<TTransComboBox>(QStringLiteral("A"));
  first->SetItems({QStringLiteral("USD000UTSTOM")});
  first->SetItemIndex(0);
  // A combo with nothing chosen adds neither text nor a second blank between its neighbours.
  panel.Add<TTransComboBox>(QStringLiteral("Empty"));
  auto* third = panel.Add<TTransComboBox>(QStringLiteral("B"));
  third->SetItems({QStringLiteral("CETS")});
  third->SetItemIndex(0);
  // A label's caption is not part of the subject, only the combos are.
  panel.Add<TTransLabel>(QStringLiteral("Label"))->SetCaption(QStringLiteral("ignored"));
  EXPECT_EQ(PanelSubjectText(&panel), QStringLiteral("USD000UTSTOM CETS"));
}

} // namespace
