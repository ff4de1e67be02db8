// The tree grid as a user sees it: three levels with check boxes and images, a selection, and
// an editor open over a cell; a person looks at the PNGs.

#include "Platform/Ui/ImageList.h"
#include "libraries/VirtualTrees/Source/GridTreePresentation.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The pixmap is cleared first, because a new QPixmap holds undefined pixels. The half pixel
// offsets of the rectangle put the one pixel outline on whole pixels, from 1.5 to 14.5 inside the
// 16 pixel square.
QIcon Swatch(QColor color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setBrush(color);
  painter.setPen(color.darker());
  painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
  return QIcon(pixmap);
}

// Builds the whole grid in a real window, takes one picture with a selected row, then moves to the
// next row and takes another with the editor open. The assertions only make sure that the scene is
// there to be photographed; the look itself is not compared.
TEST(TreeGridShot, ThreeLevelsWithCheckBoxesImagesASelectionAndAnEditor) {
  // The texts and the image list are declared before the window, so they are destroyed after it:
  // the view's handlers and its image pointer refer to them as long as it lives.
  QHash<PVirtualNode, QStringList> texts;
  TImageList images;
  images.AddBitmap(Swatch(QColor(0x2e, 0x7d, 0x32)));
  images.AddBitmap(Swatch(QColor(0x15, 0x65, 0xc0)));
  QWidget window;
  window.setWindowTitle("Tree grid");
  auto* view = new GridTree::TVirtualStringTree(&window);
  view->setGeometry(8, 8, 460, 300);
  window.resize(476, 316);
  TVirtualStringTreeModel& tree = view->Tree();
  // A negative column is read as column 0. A node or cell without an entry gives an empty text,
  // since value() falls back to a default.
  tree.OnGetText = [&](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column, TVTTextType,
                       QString& text) { text = texts.value(node).value(std::max(column, 0)); };
  tree.OnNewText = [&](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column,
                       const QString& text) { texts[node][std::max(column, 0)] = text; };
  view->Model().Images = &images;
  view->Model().OnGetImageIndex = [&](TBaseVirtualTree*, PVirtualNode node, TVTImageKind,
                                      TColumnIndex column, bool&, int& index) {
    // Only the first column sets an image: 0, the green one, for a node with children and 1, the
    // blue one, for a leaf. For the other columns the index stays as it came in.
    if (column == 0)
      index = tree.GetChildCount(node) != 0 ? 0 : 1;
  };
  TVTMiscOptions misc = tree.TreeOptions().MiscOptions();
  misc.Include(toCheckSupport);
  misc.Include(toEditable);
  tree.TreeOptions().SetMiscOptions(misc);
  TVTPaintOptions paint = tree.TreeOptions().PaintOptions();
  paint.Include(toShowHorzGridLines);
  paint.Include(toShowVertGridLines);
  tree.TreeOptions().SetPaintOptions(paint);
  for (auto [caption, width] :
       {std::pair{"Board / security", 260}, std::pair{"Lot", 80}, std::pair{"Currency", 100}}) {
    TVirtualTreeColumn& column = tree.Header().Columns().Add();
    column.SetText(caption);
    column.SetWidth(width);
  }
  // The node has to exist before its texts can be stored, because its pointer is the key. A null
  // parent makes a top level node.
  auto add = [&](PVirtualNode parent, QStringList cells) {
    PVirtualNode node = tree.AddChild(parent);
    texts[node] = std::move(cells);
    return node;
  };
  PVirtualNode cets = add(nullptr, {"CETS", "", ""});
  PVirtualNode usd = add(cets, {"USD", "", ""});
  add(usd, {"USD000UTSTOM", "1000", "RUB"});
  PVirtualNode tod = add(usd, {"USD000000TOD", "1000", "RUB"});
  add(usd, {"USDRUB_SPT", "1000", "RUB"});
  PVirtualNode eur = add(cets, {"EUR", "", ""});
  add(eur, {"EUR_RUB__TOM", "1000", "RUB"});
  add(eur, {"EURUSD000TOM", "1000", "USD"});
  PVirtualNode futs = add(nullptr, {"FUTS", "", ""});
  add(futs, {"Si-3.27", "1", "RUB"});
  // Comes after the last add, so that every branch is already there to be opened and all three
  // levels show.
  tree.FullExpand();
  tree.SetCheckState(usd, csCheckedNormal);
  tree.SetCheckState(tod, csCheckedNormal);
  tree.SetCheckState(cets, csMixedNormal);

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Activation and focus arrive through the event loop; the short wait lets them settle before the
  // selection is drawn for the first picture.
  window.activateWindow();
  view->setFocus();
  QTest::qWait(50);
  tree.SetFocusedNode(tod);
  tree.SetSelected(tod, true);
  tt_test::Screenshot(window, "tree-grid");

  // An editor over the security of another row.
  PVirtualNode spot = tree.GetNextSibling(tod);
  tree.SetFocusedNode(spot);
  tree.SetSelected(spot, true);
  view->SetAllowCellEditor(true);
  ASSERT_TRUE(view->ShowEditor());
  // The text is only typed into the editor, not committed, so the picture shows an edit in
  // progress; the last check confirms that it is still open.
  view->Editor()->setText("USDRUB_SPT2");
  tt_test::Screenshot(window, "tree-grid-editor");
  EXPECT_TRUE(tree.IsEditing());
}

} // namespace
