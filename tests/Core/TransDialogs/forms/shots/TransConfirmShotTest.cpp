// The confirmation window as a user sees it: an order with a dozen parameters, forced and with
// the double check, and the read-only view of a logged transaction.
#include "Core/TransDialogs/zoTransConfirmDialog.h"

#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Session/zoTarvoIface.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/Screenshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString S(const char* text) {
  return QString::fromUtf8(text);
}

// An order transaction with captioned fields and the side's enumeration.
struct Order {
  TTarvoMessage message{false};
  // The BUYSELL field points at this member, so the object must stay where it was built while the
  // message is in use.
  TTarvoEnumType sides;

  Order() {
    message.SetName(S("ORDER"));
    sides.SetName(S("BUYSELL"));
    sides.Size = 1;
    // The third value is the code that the BUYSELL parameter carries; the window shows the
    // constant's text for it, so S comes out as Sell.
    sides.AddConst(TTarvoEnumConst{S("Buy"), S("Buy"), S("B"), 0});
    sides.AddConst(TTarvoEnumConst{S("Sell"), S("Sell"), S("S"), 1});
    const std::pair<const char*, const char*> fields[] = {{"SECBOARD", "Board"},
                                                          {"SECCODE", "Code"},
                                                          {"BUYSELL", "B/S"},
                                                          {"MKTLIMIT", "Kind"},
                                                          {"PRICE", "Price"},
                                                          {"QUANTITY", "Lots"},
                                                          {"HIDDEN", "Hidden lots"},
                                                          {"ACCOUNT", "Account"},
                                                          {"CLIENTCODE", "Client"},
                                                          {"BROKERREF", "Reference"},
                                                          {"SETTLECODE", "Settle code"},
                                                          {"TRADEPW", "Trading password"}};
    for (const auto& [name, caption] : fields) {
      auto field = std::make_unique<TTarvoField>();
      field->SetName(S(name));
      field->SetCaption(S(caption));
      // Input takes over the field, so the local pointer is empty after this line and later access
      // goes through FindField.
      message.Input.Add(std::move(field));
    }
    // Has to follow the loop, since FindField can only find a field that has been added.
    message.Input.FindField(S("BUYSELL"))->Enumeration = &sides;
  }
};

} // namespace

TEST(TransConfirmShot, AnOrderWithADozenParameters) {
  Order order;
  TRvsParams params;
  const std::pair<const char*, const char*> values[] = {{"SECBOARD", "CETS"},
                                                        {"SECCODE", "USD000UTSTOM"},
                                                        {"BUYSELL", "S"},
                                                        {"MKTLIMIT", "L"},
                                                        {"PRICE", "92.5025"},
                                                        {"QUANTITY", "15"},
                                                        {"HIDDEN", "5"},
                                                        {"ACCOUNT", "MB0001TA0001"},
                                                        {"CLIENTCODE", "CLIENT01"},
                                                        {"BROKERREF", "Demo order"},
                                                        {"SETTLECODE", "T1"},
                                                        {"TRADEPW", "hunter2"}};
  // The order of the values fixes the rows read further down: BUYSELL lands at index 2 and TRADEPW
  // at index 11.
  for (const auto& [name, value] : values)
    params.Add(S(name), Variant(S(value)));
  // The sell entry's colours of the main window's scheme.
  KqRenderServices().EntryColors = [](QChar entry, TArgbColor& background, TArgbColor& text) {
    // For S the callback fills in both colours and returns true; for any other side it leaves them
    // alone and returns false.
    if (entry != u'S')
      return false;
    // The top byte is alpha, so 0xFFFFD0D0 is the opaque form of the 0xFFD0D0 that is read back
    // from the picture.
    background = 0xFFFFD0D0;
    text = kNoColor;
    return true;
  };
  struct TRestore {
    // The hook sits in services that live longer than this test, so it is cleared on every way
    // out, including the early return of a failed ASSERT.
    ~TRestore() { KqRenderServices().EntryColors = nullptr; }
  } restore;
  // Built on the address of order.message and itself handed to Prepare by address; order and
  // fields are both declared before the dialog and so outlive it.
  TTransConfirmFields fields(&order.message, true);
  TdlgTransConfirmation dialog;
  // Prepare fills the window without running a modal loop, so the test can resize and capture it
  // itself. The flags cfForce | cfConfirm bring up the double check, which starts unticked.
  dialog.Prepare(S("enter order"), S("ORDER"), &params, cfForce | cfConfirm, QString(), false,
                 QString(), &fields);
  // Keeps the width that Prepare left and sets the height, so the layout checks below work on a
  // known size.
  dialog.resize(dialog.width(), 420);
  const QImage shot = tt_test::Screenshot(dialog, S("trans-confirm-order"));
  EXPECT_FALSE(shot.isNull());
  // The question's band in the side's colour.
  EXPECT_EQ(QColor(tt_test::PixelAt(shot, dialog, *dialog.Subject()->parentWidget(), QPoint(3, 3))),
            QColor(0xFFD0D0));
  ASSERT_EQ(dialog.ParamList()->topLevelItemCount(), 12);
  // Column 1 holds the value as the user reads it: the parameter is S, and the enumeration
  // attached to the field turns it into Sell.
  EXPECT_EQ(dialog.ParamList()->topLevelItem(2)->text(1), u"Sell");
  // The password keeps its row in the list, but its value is replaced by a mask.
  EXPECT_EQ(dialog.ParamList()->topLevelItem(11)->text(1), u"****");
  EXPECT_TRUE(dialog.DoubleCheck()->isVisible());
  // The box has not been ticked yet, so the order cannot be confirmed in this state.
  EXPECT_FALSE(dialog.Ok()->isEnabled());
  // Nothing overlaps: the list ends above the buttons, the check box left of them.
  EXPECT_LE(dialog.ParamList()->geometry().bottom(), dialog.Ok()->geometry().top());
  EXPECT_LE(dialog.DoubleCheck()->geometry().right(), dialog.Ok()->geometry().left());
  EXPECT_LE(dialog.Subject()->geometry().bottom(), dialog.ParamList()->geometry().top());
}
