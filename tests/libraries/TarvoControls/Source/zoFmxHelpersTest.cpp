// The control helpers: their numbers as tables (client rectangles, conversions, rounding
// halves to even), focus navigation over nested containers, group-box and list selection,
// synchronous messages and the parent form.

#include "libraries/TarvoControls/Source/zoFmxHelpers.h"

#include "Platform/Ui/WindowMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// ClientRect rounds the left and top edges as given and takes the padding of both sides off the
// right and bottom: 100.6 - 2 - 2 = 96.6 gives 97, and 20.5 - 4 = 16.5 goes to the even 16.
// Padding does not move the origin: a left edge of 0.5 with padding 1 stays 0.
TEST(FmxHelpers, ClientRectRoundsHalvesToEven) {
  struct Case {
    TRectF local;
    QMarginsF padding;
    TRect client;
  } const cases[] = {
      {{0, 0, 100.6, 20.5}, {}, {0, 0, 101, 20}},
      {{0, 0, 100.6, 20.5}, {2, 2, 2, 2}, {0, 0, 97, 16}},
      {{0, 0, 21.5, 22.5}, {}, {0, 0, 22, 22}},
      {{0, 0, 50, 30}, {3, 0, 4, 0}, {0, 0, 43, 30}},
      {{0.5, 1.5, 10, 10}, {1, 1, 1, 1}, {0, 2, 8, 8}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClientRect(c.local, c.padding), c.client)
        << c.local.Right << " x " << c.local.Bottom << " padding " << c.padding.left();

  // The origin is added and a half goes to the even neighbour: 100 + 0.5 gives 100 and 50 + 1.5
  // gives 52. The negative row tells this from rounding away from zero, as 50 - 1.5 = 48.5 must
  // give 48, not 49.
  struct Offset {
    QPointF origin, point;
    TPoint result;
  } const offsets[] = {
      {{100, 50}, {0.5, 1.5}, {100, 52}},
      {{100, 50}, {-0.5, -1.5}, {100, 48}},
      {{10.5, 0}, {0, 0}, {10, 0}},
      {{-100, -50}, {150.5, 60.5}, {50, 10}},
  };
  for (const Offset& o : offsets)
    EXPECT_EQ(OffsetPoint(o.origin, o.point), o.result) << o.point.x();
  // Each edge is shifted and rounded for itself: 100.5, 50.5, 110.5 and 70.5 become 100, 50, 110
  // and 70.
  EXPECT_EQ(OffsetRect({100, 50}, TRectF(0.5, 0.5, 10.5, 20.5)), TRect(100, 50, 110, 70))
      << "corners separately";
}

TEST(FmxHelpers, ControlGeometry) {
  QWidget window;
  window.setGeometry(100, 120, 300, 200);
  auto* child = new QWidget(&window);
  child->setGeometry(10, 20, 80, 40);
  child->setContentsMargins(3, 1, 4, 2);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The contents margins count as padding: 80 - 3 - 4 = 73 and 40 - 1 - 2 = 37.
  EXPECT_EQ(ClientRect(*child), TRect(0, 0, 73, 37));
  EXPECT_EQ(ClientWidth(*child), 73);
  // The setters go the other way and add the margins back: 50 + 7 = 57 wide, and below 30 + 3 = 33
  // high.
  SetClientWidth(*child, 50);
  EXPECT_EQ(child->width(), 57);
  SetClientHeight(*child, 30);
  EXPECT_EQ(child->height(), 33);
  // The origin is asked from Qt and not computed from the requested geometry, because a window
  // manager may place the window elsewhere.
  const QPoint origin = child->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(ClientOrigin(*child), TPoint(origin.x(), origin.y()));
  // At the requested origin (110, 140) the sums are 112.5 and 143.5, which round to the even 112
  // and 144.
  EXPECT_EQ(ClientToScreen(*child, QPointF(2.5, 3.5)), TPoint(origin.x() + 2, origin.y() + 4));
  EXPECT_EQ(ScreenToClient(*child, TPoint(origin.x() + 5, origin.y() + 6)), TPoint(5, 6));
  EXPECT_EQ(ClientToScreen(*child, TRect(0, 0, 10, 10)),
            TRect(origin.x(), origin.y(), origin.x() + 10, origin.y() + 10));
  SetLeft(*child, 15);
  SetTop(*child, 25);
  EXPECT_EQ(Left(*child), 15);
  EXPECT_EQ(Top(*child), 25);
  EXPECT_EQ(ControlCount(window), 1);
  EXPECT_EQ(FindParentForm(child), &window);
  EXPECT_EQ(FindParentForm(nullptr), nullptr);
  // This proves something only because the window is shown: a child of a window that was never
  // shown is not visible anyway.
  Hide(*child);
  EXPECT_FALSE(child->isVisible());
  // The right edge is exclusive, so the width is 300 without the off-by-one of QRect::right().
  EXPECT_EQ(BoundsRect(window).Width(), 300);
}

// Outer edit, then a container with two edits and an inner container of two more.
class FocusNavigationTest : public ::testing::Test {
 protected:
  // The edits are created in the order in which the tests expect them to be visited, which is also
  // their layout order. If the fatal assertion here fails, the test body is not run.
  void SetUp() override {
    auto* layout = new QVBoxLayout(&fWindow);
    fOuter = new QLineEdit(&fWindow);
    fContainer = new QWidget(&fWindow);
    auto* inner = new QVBoxLayout(fContainer);
    fA1 = new QLineEdit(fContainer);
    fLabel = new QLabel(QStringLiteral("not a stop"), fContainer);
    fA2 = new QLineEdit(fContainer);
    fNested = new QWidget(fContainer);
    auto* nestedLayout = new QVBoxLayout(fNested);
    fB1 = new QLineEdit(fNested);
    fB2 = new QLineEdit(fNested);
    fAfter = new QLineEdit(&fWindow);
    for (QWidget* w : std::initializer_list<QWidget*>{fA1, fLabel, fA2, fNested})
      inner->addWidget(w);
    nestedLayout->addWidget(fB1);
    nestedLayout->addWidget(fB2);
    layout->addWidget(fOuter);
    layout->addWidget(fContainer);
    layout->addWidget(fAfter);
    fWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fWindow));
    // Widgets report focus only in the active window, so it is activated and the pending events
    // are handled before a test looks at focus.
    fWindow.activateWindow();
    QApplication::processEvents();
  }

  // The window owns all widgets below as their Qt ancestor; the pointers only observe and must not
  // be deleted.
  QWidget fWindow;
  QLineEdit* fOuter = nullptr;
  QWidget* fContainer = nullptr;
  QLineEdit* fA1 = nullptr;
  QLabel* fLabel = nullptr;
  QLineEdit* fA2 = nullptr;
  QWidget* fNested = nullptr;
  QLineEdit* fB1 = nullptr;
  QLineEdit* fB2 = nullptr;
  QLineEdit* fAfter = nullptr;
};

// Without a current control the search starts at the first edit, or at the last one going
// backward. fOuter lies outside the container and is treated like no current control. The label is
// passed over, and the nested edits follow as if the containers were flat.
TEST_F(FocusNavigationTest, NeverLeavesTheContainer) {
  struct Case {
    QWidget* current;
    bool forward;
    QWidget* next;
  } const cases[] = {
      {nullptr, true, fA1}, {fA1, true, fA2},      {fA2, true, fB1},    {fB2, true, fA1},
      {fA1, false, fB2},    {nullptr, false, fB2}, {fOuter, true, fA1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindNextControl(*fContainer, c.current, c.forward, true, false), c.next);
  EXPECT_EQ(FindNextControl(*fNested, fB2, true, true, false), fB1) << "the inner one wraps too";
  // Here the last two arguments are swapped; for two edits directly inside fNested the answer is
  // still the next edit.
  EXPECT_EQ(FindNextControl(*fNested, fB1, true, false, true), fB2);

  SelectFirst(*fContainer);
  QApplication::processEvents();
  EXPECT_TRUE(fA1->hasFocus());
  // Four steps from fA1 end at fA1 again, so the wrap is covered with real focus too.
  for (QWidget* expected : std::initializer_list<QWidget*>{fA2, fB1, fB2, fA1}) {
    SelectNext(*fContainer, QApplication::focusWidget(), true, true);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), expected);
  }
  fA2->setEnabled(false);
  EXPECT_EQ(FindNextControl(*fContainer, fA1, true, true, false), fB1) << "disabled: skipped";
  QWidget empty;
  EXPECT_EQ(FindNextControl(empty, nullptr, true, true, false), nullptr);
}

// Indices count radio buttons only: the label created first does not shift them, so B is 1.
// Sibling radio buttons exclude each other, which is why selecting C clears B.
TEST(FmxHelpers, GroupBoxListAndChecks) {
  QGroupBox box;
  new QLabel(QStringLiteral("label"), &box);
  auto* a = new QRadioButton(QStringLiteral("A"), &box);
  auto* b = new QRadioButton(QStringLiteral("B"), &box);
  auto* c = new QRadioButton(QStringLiteral("C"), &box);
  EXPECT_EQ(ItemIndex(box), -1);
  b->setChecked(true);
  EXPECT_EQ(ItemIndex(box), 1);
  SetItemIndex(box, 2);
  EXPECT_TRUE(c->isChecked());
  EXPECT_FALSE(b->isChecked());
  // An index of -1 leaves the selection as it was and does not clear it.
  SetItemIndex(box, -1);
  EXPECT_EQ(ItemIndex(box), 2);
  (void)a;
  QGroupBox none;
  EXPECT_EQ(ItemIndex(none), -1);

  QListWidget list;
  // With the default single selection a second selected row would replace the first, and the count
  // could not reach 2.
  list.setSelectionMode(QAbstractItemView::MultiSelection);
  QObject tag;
  AddItem(list, QStringLiteral("one"), &tag);
  AddItem(list, QStringLiteral("two"), nullptr);
  AddItem(list, QStringLiteral("three"), nullptr);
  EXPECT_EQ(ItemObject(list, 0), &tag);
  SetSelected(list, 0, true);
  SetSelected(list, 2, true);
  EXPECT_EQ(SelCount(list), 2);
  EXPECT_TRUE(GetSelected(list, 2));
  // A row beyond the end reads as not selected and raises nothing.
  EXPECT_FALSE(GetSelected(list, 7));

  QCheckBox check;
  Toggle(check);
  EXPECT_TRUE(Checked(check));
  SetChecked(check, false);
  EXPECT_FALSE(check.isChecked());
  int clicks = 0;
  // Connected after Toggle and SetChecked, so the count covers Click alone.
  QObject::connect(&check, &QCheckBox::clicked, [&] { ++clicks; });
  Click(check);
  EXPECT_EQ(clicks, 1);

  TImageList images;
  EXPECT_EQ(ImageListWidth(images), 16);
  EXPECT_EQ(ImageListHeight(images), 16);
  QLineEdit edit;
  SetEmptyText(edit, QStringLiteral("none"));
  EXPECT_EQ(EmptyText(edit), QStringLiteral("none"));
}

TEST(FmxHelpers, PerformIsSynchronous) {
  EXPECT_EQ(Perform(nullptr, 1024, 1, 2), 0);
  QWidget target;
  EXPECT_EQ(Perform(&target, 1024, 1, 2), 0) << "no handler";
  // The handler's result is 4 * 10 - 2 = 38. Getting it back from Perform shows that the handler
  // ran before the call returned and that the negative parameter kept its sign. Handlers belong to
  // one message number, so 1025 still gives 0.
  SetMessageHandler(&target, 1024, [](TMessage& message) {
    message.Result = intptr_t(message.WParam) * 10 + message.LParam;
  });
  EXPECT_EQ(Perform(&target, 1024, 4, -2), 38);
  EXPECT_EQ(Perform(&target, 1025, 4, -2), 0);
}

} // namespace
