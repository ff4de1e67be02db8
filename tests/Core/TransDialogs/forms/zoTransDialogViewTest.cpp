// The window of a dialog model: widgets bound to the control models both ways, OK enabling
// and the deferred close by the action updater, modal and non-modal showing, and a fault in a
// slot reported through the dialog service; frames taller than the screen scroll above the
// buttons.
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Base/zoBaseForm.h"
#include "Core/MainForm/zoBaseMainFormView.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Ui/ActionUpdater.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "tests/support/FakeUlsoPort.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScriptedTaskDialogs.h"
#include "tests/support/TestOrderDialog.h"

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using tt_test::TdlgTestOrder;

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// A frame whose change handler fails, as a faulty frame would.
class TfrmFailing : public TfrmBaseTransaction {
 public:
  explicit TfrmFailing(TTransControl* parent) : TfrmBaseTransaction(parent, S("frmFailing")) {}
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl*) override {
    if (sender != this)
      throw Exception(S("The frame cannot follow the change"));
  }
};

struct TViewFixture : ::testing::Test {
  TViewFixture() {
    RegisterFixedVariantType();
    InstallTransDialogViews();
    RegisterNonModalDialogs({S("TdlgTestOrder")});
    meta.Manager = &port;
    SetTransactionConfirmation([](const TTransConfirmRequest&) { return true; });
  }
  ~TViewFixture() override {
    SetTransactionConfirmation({});
    for (TdlgBaseTransaction* dialog : std::vector(TdlgBaseTransaction::Dialogs()))
      delete dialog;
    SetTransDialogViewFactory({});
  }
  TdlgTestOrder* Open(TDialogMode mode = dmEnter) {
    return static_cast<TdlgTestOrder*>(TdlgBaseTransaction::Create(meta, nullptr, &store, mode));
  }
  static TfmTransDialog* Window(TdlgBaseTransaction* dialog) {
    return dynamic_cast<TfmTransDialog*>(dialog->View()->Window());
  }
  static void IdlePass() { ActionUpdater::Instance()->UpdateAll(); }

  TRvsStore store{S("IFACE")};
  tt_test::TFakeUlsoPort port;
  tt_test::TTestOrderMeta meta;
};

TEST_F(TViewFixture, ANonModalWindowBindsItsControlsAndClosesAfterTheReply) {
  QPointer<TdlgTestOrder> dialog = Open();
  TRvsParams params;
  params.Put(S("SECCODE"), Variant(S("USD000UTSTOM")));
  params.Put(S("BUYSELL"), Variant(S("S")));
  dialog->RestoreParams(&params);
  EXPECT_EQ(dialog->ShowModal(), 15);
  TfmTransDialog* window = Window(dialog);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->property(kTransactionDialogProperty).toBool());
  EXPECT_EQ(window->windowTitle(), S("Enter order"));
  // Model to widget.
  auto* code = window->findChild<QLineEdit*>(S("edSECCODE"));
  auto* sell = window->findChild<QRadioButton*>(S("rbSell"));
  auto* ok = window->findChild<QPushButton*>(S("Ok"));
  ASSERT_TRUE(code && sell && ok);
  EXPECT_EQ(code->text(), S("USD000UTSTOM"));
  EXPECT_TRUE(sell->isChecked());
  // No quantity: the idle pass keeps OK disabled; typing one enables it.
  IdlePass();
  EXPECT_FALSE(ok->isEnabled());
  auto* quantity = window->findChild<QLineEdit*>(S("edQUANTITY"));
  ASSERT_NE(quantity, nullptr);
  QTest::keyClicks(quantity, S("7"));
  EXPECT_EQ(dialog->Quantity()->Text(), S("7"));
  IdlePass();
  ASSERT_TRUE(ok->isEnabled());
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_EQ(port.Sent.size(), 1u);
  EXPECT_EQ(VarToStr(port.Sent[0]->Params.Get(S("BUYSELL"))), S("S"));
  // Executing: the widgets follow their disabled models.
  EXPECT_FALSE(quantity->isEnabled());
  EXPECT_FALSE(ok->isEnabled());
  tt_test::ScriptedTaskDialogs answers;
  answers.Answer(mrOk, S("entered"));
  port.Succeed(0, {S("ORDERNO=31")}, S("Order 31 entered"));
  ASSERT_TRUE(tt_test::PumpUntil([&] {
    IdlePass();
    return dialog.isNull();
  }));
}

TEST_F(TViewFixture, AModalWindowReturnsTheResultTheModelSets) {
  TdlgTestOrder* dialog = Open(dmEdit);
  dialog->Type(S("CETS"), S("USD000UTSTOM"), u'B', S("92.5"), S("3"), S("A1"));
  QTimer::singleShot(0, [dialog] {
    EXPECT_TRUE(Window(dialog)->isModal());
    dialog->OkClick();
  });
  QTimer::singleShot(20, [this] { port.Succeed(0, {S("ORDERNO=8")}); });
  tt_test::ScriptedTaskDialogs answers;
  answers.Answer(mrOk);
  EXPECT_EQ(dialog->ShowModal(), 1);
  EXPECT_FALSE(Window(dialog)->isVisible());
  delete dialog;
  // Escape on a modal dialog cancels it, unless it is executing.
  TdlgTestOrder* cancelled = Open(dmEdit);
  QTimer::singleShot(0, [cancelled] { QTest::keyClick(Window(cancelled), Qt::Key_Escape); });
  EXPECT_EQ(cancelled->ShowModal(), 2);
  delete cancelled;
}

TEST_F(TViewFixture, AFaultInASlotReachesTheErrorDialog) {
  struct TFailingOrder : TdlgTestOrder {
    using TdlgTestOrder::TdlgTestOrder;
    void BuildForm() override {
      TdlgTestOrder::BuildForm();
      Add<TfrmFailing>();
    }
  };
  struct TFailingMeta : tt_test::TTestOrderMeta {
    TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                     TRvsMarketType market) const override {
      return new TFailingOrder(*this, owner, store, mode, market, Manager);
    }
  } failing;
  failing.Manager = &port;
  auto* dialog =
      static_cast<TdlgTestOrder*>(TdlgBaseTransaction::Create(failing, nullptr, &store, dmEnter));
  dialog->ShowModal();
  auto* quantity = Window(dialog)->findChild<QLineEdit*>(S("edQUANTITY"));
  ASSERT_NE(quantity, nullptr);
  tt_test::ScriptedTaskDialogs answers;
  answers.Answer(mrOk, S("cannot follow"));
  QTest::keyClicks(quantity, S("5"));
  EXPECT_EQ(answers.Pending(), 0u);
  // The window goes on: the value the user typed is the model's.
  EXPECT_EQ(dialog->Quantity()->Text(), S("5"));
  delete dialog;
}

// A control model the dialog's own binders do not know gets its widget from a factory, and
// that widget follows its model's enabled state like the others.
TEST_F(TViewFixture, AWidgetFactoryBindsAControlOfItsOwn) {
  class TTransMeter : public TTransControl {
   public:
    using TTransControl::TTransControl;
  };
  AddTransWidgetFactory([](TfmTransDialog&, TTransControl* control, QWidget* parent) -> QWidget* {
    return dynamic_cast<TTransMeter*>(control) ? new QLabel(S("meter"), parent) : nullptr;
  });
  TdlgTestOrder* dialog = Open(dmEdit);
  auto* meter = dialog->Security()->Add<TTransMeter>(S("mtLevel"));
  // The window is made with the form: a control added later needs a window of its own.
  TfmTransDialog window(*dialog);
  auto* label = window.findChild<QLabel*>(S("mtLevel"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), S("meter"));
  meter->SetEnabled(false);
  EXPECT_FALSE(label->isEnabled());
  delete dialog;
}

TEST_F(TViewFixture, TextsShownAfterTheWindowWasSizedMakeItGrow) {
  TdlgTestOrder* dialog = Open(dmEdit);
  auto* warning = dialog->Security()->Add<TTransLabel>(S("lbWarning"));
  warning->SetVisible(false);
  TfmTransDialog window(*dialog);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_EQ(window.minimumSize(), window.maximumSize()); // a dialog of fixed size
  const int before = window.height();
  auto* code = window.findChild<QLineEdit*>(S("edSECCODE"));
  auto* label = window.findChild<QLabel*>(S("lbWarning"));
  ASSERT_TRUE(code && label);
  warning->SetCaption(S("First line of the warning\nSecond line\nThird line"));
  warning->SetVisible(true);
  ASSERT_TRUE(tt_test::PumpUntil([&] { return window.height() > before; }));
  QApplication::processEvents();
  // Nothing squeezed: the edit keeps its height and the whole text is inside the window.
  EXPECT_GE(code->height(), code->sizeHint().height());
  EXPECT_GE(label->height(), label->sizeHint().height());
  EXPECT_LE(label->mapTo(&window, QPoint(0, label->height())).y(), window.height());
  // Hiding it again leaves the size as the trader sees it.
  const QSize grown = window.size();
  warning->SetVisible(false);
  QApplication::processEvents();
  EXPECT_EQ(window.size(), grown);
  window.close();
  delete dialog;
}

// Frames taller than the screen: the window keeps within the screen's free area, the frames
// scroll, and OK and Cancel stay in sight below them; the tab order still runs through the
// frames to OK, and a control that gets the focus scrolls into sight.
TEST_F(TViewFixture, FramesTallerThanTheScreenScrollAboveTheButtons) {
  TdlgTestOrder* dialog = Open(dmEdit);
  auto* notes = dialog->Security()->Add<TTransLabel>(S("lbNotes"));
  notes->SetVisible(false);
  // A window of its own, gone before the model it shows.
  auto owned = std::make_unique<TfmTransDialog>(*dialog);
  TfmTransDialog& window = *owned;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QSize room = window.screen()->availableGeometry().size();
  // Shown after the window took its size, as a frame's warning would be.
  QStringList lines;
  for (int i = 1; i <= 3 * room.height() / window.fontMetrics().height(); ++i)
    lines << S("Line %1 of the notes").arg(i);
  notes->SetCaption(lines.join(u'\n'));
  notes->SetVisible(true);
  ASSERT_TRUE(tt_test::PumpUntil([&] { return window.frameGeometry().height() == room.height(); }));
  QApplication::processEvents();
  EXPECT_LE(window.width(), room.width());
  auto* area = window.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
  for (const char* name : {"Ok", "Cancel"}) {
    SCOPED_TRACE(name);
    auto* button = window.findChild<QPushButton*>(S(name));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(
        window.rect().contains(QRect(button->mapTo(&window, QPoint(0, 0)), button->size())));
  }
  // The edits keep their height and the frames their width.
  auto* account = window.findChild<QLineEdit*>(S("edACCOUNT"));
  ASSERT_NE(account, nullptr);
  EXPECT_GE(account->height(), account->sizeHint().height());
  EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
  // The account's edit comes after the notes: Tab from the field before it, or the focus the
  // model gives it, brings it into sight; Tab goes on from the last frame to the buttons.
  const auto inSight = [&] {
    QApplication::processEvents();
    const QPoint at = account->mapTo(area->viewport(), QPoint(0, 0));
    return area->viewport()->rect().contains(QRect(at, account->size()));
  };
  ASSERT_FALSE(inSight());
  QWidget* before = account->previousInFocusChain();
  while (!(before->focusPolicy() & Qt::TabFocus) || !before->isEnabled())
    before = before->previousInFocusChain();
  before->setFocus(Qt::TabFocusReason);
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), account);
  EXPECT_TRUE(inSight());
  area->verticalScrollBar()->setValue(0);
  ASSERT_FALSE(inSight());
  window.FocusWidget(account);
  EXPECT_TRUE(inSight());
  QWidget* last = account;
  for (QWidget* next = account->nextInFocusChain(); area->isAncestorOf(next);
       next = next->nextInFocusChain())
    if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible())
      last = next;
  last->setFocus(Qt::TabFocusReason);
  QTest::keyClick(last, Qt::Key_Tab);
  auto* ok = window.findChild<QPushButton*>(S("Ok"));
  auto* next = ok->isEnabled() ? ok : window.findChild<QPushButton*>(S("Cancel"));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), next)
      << QApplication::focusWidget()->objectName().toStdString();
  owned.reset();
  delete dialog;
}

// A label with a focus control captions that field on one row of its frame, at the label's
// place, whatever the order the two were made in; the tab order stays the order of the
// controls, and a label without one is a line of its own.
TEST_F(TViewFixture, ALabelCaptionsItsFocusControlOnOneRow) {
  TdlgTestOrder* dialog = Open(dmEdit);
  tt_test::TfrmTestFields* frame = dialog->Security();
  auto* first = frame->Add<TTransLabel>(S("lbFirst"));
  first->SetCaption(S("First:"));
  auto* second = frame->Add<TTransLabel>(S("lbSecond"));
  second->SetCaption(S("Second:"));
  auto* secondEdit = frame->Add<TTransEdit>(S("edSecond"));
  auto* firstEdit = frame->Add<TTransEdit>(S("edFirst"));
  first->FocusControl = firstEdit;
  second->FocusControl = secondEdit;
  frame->Add<TTransLabel>(S("lbNote"))->SetCaption(S("A note"));
  TfmTransDialog window(*dialog);
  auto* firstField = window.findChild<QLineEdit*>(S("edFirst"));
  auto* secondField = window.findChild<QLineEdit*>(S("edSecond"));
  auto* note = window.findChild<QLabel*>(S("lbNote"));
  ASSERT_TRUE(firstField && secondField && note);
  auto* rows = qobject_cast<QFormLayout*>(firstField->parentWidget()->layout());
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->labelForField(firstField), window.findChild<QLabel*>(S("lbFirst")));
  EXPECT_EQ(rows->labelForField(secondField), window.findChild<QLabel*>(S("lbSecond")));
  int firstRow = -1;
  int secondRow = -1;
  int noteRow = -1;
  QFormLayout::ItemRole role{};
  rows->getWidgetPosition(firstField, &firstRow, &role);
  rows->getWidgetPosition(secondField, &secondRow, &role);
  rows->getWidgetPosition(note, &noteRow, &role);
  EXPECT_LT(firstRow, secondRow);
  EXPECT_LT(secondRow, noteRow);
  EXPECT_EQ(role, QFormLayout::SpanningRole);
  EXPECT_EQ(secondField->nextInFocusChain(), firstField);
  // A hidden field takes its caption along.
  window.show();
  firstEdit->SetVisible(false);
  EXPECT_FALSE(rows->labelForField(firstField)->isVisible());
  window.close();
  delete dialog;
}

// The window's translation rewrites its widgets' texts: a later change of a control (its
// enabling, say) leaves the translated text standing, and a caption the control sets after
// the translation has its variables expanded.
TEST_F(TViewFixture, TranslatedTextsOutliveLaterChangesOfTheirControls) {
  FinalizeTranslation();
  ConfigureFormsTranslator();
  SetTranslatorClass(CreateTranslatorOf<TTarvoFileTranslator>);
  QTemporaryDir packs;
  QFile pack(packs.filePath(S("English.Core.lng")));
  ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
  pack.write("[Variables]\nBankacc=Bank\n");
  pack.close();
  dynamic_cast<TTarvoFileTranslator&>(Translator()).SetFilePath(packs.path());
  TdlgTestOrder* dialog = Open();
  auto* caption = dialog->Security()->Add<TTransLabel>(S("lbPosCode"));
  caption->SetCaption(S("${Bankacc} account:"));
  {
    TfmTransDialog window(*dialog);
    window.show();
    auto* label = window.findChild<QLabel*>(S("lbPosCode"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), S("Bank account:"));
    caption->SetEnabled(false);
    caption->SetVisible(false);
    caption->SetVisible(true);
    EXPECT_EQ(label->text(), S("Bank account:"));
    caption->SetCaption(S("Clearing ${bankacc} account:"));
    EXPECT_EQ(label->text(), S("Clearing Bank account:"));
    caption->SetCaption(S("Broken ${ account"));
    EXPECT_EQ(label->text(), S("Broken ${ account"));
    window.close();
  }
  delete dialog;
  FinalizeTranslation();
}

// A control the dialog hides after its window was made and before it is shown (as frames do
// when they are initialised and shown their parameters) leaves no gap.
TEST_F(TViewFixture, ControlsHiddenBeforeShowingLeaveNoGap) {
  TdlgTestOrder* dialog = Open(dmEdit);
  auto* notes = dialog->Security()->Add<TTransLabel>(S("lbNotes"));
  notes->SetCaption(S("First line\nSecond line\nThird line\nFourth line\nFifth line"));
  auto owned = std::make_unique<TfmTransDialog>(*dialog);
  TfmTransDialog& window = *owned;
  const int withNotes = window.height();
  notes->SetVisible(false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_LT(window.height(), withNotes);
  EXPECT_EQ(window.height(), window.sizeHint().height());
  owned.reset();
  delete dialog;
}

} // namespace
