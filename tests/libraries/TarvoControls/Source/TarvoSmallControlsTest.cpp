// The static text's ellipsis, the file dialogs answered as a user would (the non-native
// dialog, under the offscreen platform), and the menu and tool bar classes.

#include "libraries/TarvoControls/Source/TBX.h"
#include "libraries/TarvoControls/Source/TarvoFileDialogs.h"
#include "libraries/TarvoControls/Source/TarvoMenuNodes.h"
#include "libraries/TarvoControls/Source/TarvoStaticText.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

namespace {

TEST(TarvoStaticText, EllipsisKindsCutAlike) {
  TTarvoStaticText text;
  text.setText(QStringLiteral("A rather long caption that cannot fit"));
  text.resize(60, 20);
  EXPECT_EQ(text.alignment(), Qt::AlignLeft | Qt::AlignTop);
  EXPECT_EQ(text.ShownText(), text.text()) << "no ellipsis: the label's own clipping";
  QString first;
  // The path and word kinds also cut at the end, so the text from the first pass serves as the
  // expected text for the other two.
  for (TStaticTextEllipsis kind : {ssEndEllipsis, ssPathEllipsis, ssWordEllipsis}) {
    text.SetEllipsis(kind);
    const QString shown = text.ShownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << kind;
    EXPECT_LE(text.fontMetrics().horizontalAdvance(shown), 60) << kind;
    if (first.isEmpty())
      first = shown;
    EXPECT_EQ(shown, first) << kind;
  }
  // The last ellipsis kind is still set here, so word wrap by itself must switch the cutting off.
  text.SetWordWrap(true);
  EXPECT_TRUE(text.WordWrap());
  EXPECT_EQ(text.ShownText(), text.text());
}

// Runs the dialog, choosing `name` in the folder with the filter at `pick` (0-based).
bool Answer(TTarvoFileDialog& dialog, const QString& name, int pick) {
  // Execute blocks until the dialog closes, so the answer is queued beforehand: the zero timer
  // fires once the dialog's own event loop runs. The non-native dialog is needed because the
  // choices are made through the QFileDialog object.
  dialog.OnShow = [name, pick](QFileDialog& shown) {
    shown.setOption(QFileDialog::DontUseNativeDialog);
    QTimer::singleShot(0, &shown, [&shown, name, pick] {
      shown.selectNameFilter(shown.nameFilters().at(pick));
      shown.selectFile(name);
      // accept is protected in QFileDialog, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(&shown, "accept");
    });
  };
  return dialog.Execute();
}

TEST(TarvoFileDialogs, SaveAddsTheSelectedFiltersExtension) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  struct Case {
    int Pick;
    const char* DefaultExt;
    const char* Name;
    const char* Result;
  };
  // The selected filter's extension comes first. "All files" has none to give, so DefaultExt is
  // used, but only when written with its dot: "csv" adds nothing. A name that already has an
  // extension, such as report.log, stays as typed even under the text filter.
  const Case cases[] = {
      {0, "", "report", "report.txt"},
      {1, ".csv", "report", "report.csv"},
      {1, "csv", "report", "report"},
      {0, ".csv", "report.log", "report.log"},
  };
  for (const Case& c : cases) {
    TTarvoSaveDialog dialog;
    dialog.Filter = QStringLiteral("Text files|*.txt|All files|*.*");
    dialog.InitialDir = folder.path();
    dialog.DefaultExt = QString::fromUtf8(c.DefaultExt);
    ASSERT_TRUE(Answer(dialog, QString::fromUtf8(c.Name), c.Pick)) << c.Name;
    EXPECT_EQ(dialog.FileName, folder.filePath(QString::fromUtf8(c.Result))) << c.Pick;
    // FilterIndex counts from 1, while Pick counts from 0.
    EXPECT_EQ(dialog.FilterIndex(), c.Pick + 1);
    // Running the dialog also rewrites the Filter property: the pattern *.* comes back as *.
    EXPECT_EQ(dialog.Filter, QStringLiteral("Text files|*.txt|All files|*"));
  }
}

TEST(TarvoFileDialogs, FilterIndexAndCancel) {
  TTarvoOpenDialog dialog;
  // Zero is below the 1-based range and reads back as the first filter.
  dialog.SetFilterIndex(0);
  EXPECT_EQ(dialog.FilterIndex(), 1);
  dialog.FileName = QStringLiteral("kept");
  dialog.OnShow = [](QFileDialog& shown) {
    shown.setOption(QFileDialog::DontUseNativeDialog);
    QTimer::singleShot(0, &shown, [&shown] { shown.reject(); });
  };
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, QStringLiteral("kept"));
}

} // namespace

namespace {

TEST(TBX, ToggleItemFollowsItsControl) {
  QWidget window;
  auto* panel = new QLabel(QStringLiteral("panel"), &window);
  panel->setWindowTitle(QStringLiteral("Quotes"));
  panel->hide();
  TTBXVisibilityToggleItem item;
  item.SetControl(panel);
  // The caption comes from the control's window title, not from the label's own text, "panel".
  EXPECT_EQ(item.text(), QStringLiteral("Quotes"));
  EXPECT_FALSE(item.isChecked()) << "bound to a hidden control";
  item.trigger();
  // The window is never shown, so isVisible would be false here; isVisibleTo asks whether the
  // panel would show along with its window.
  EXPECT_TRUE(panel->isVisibleTo(&window));
  EXPECT_TRUE(item.isChecked());
  panel->hide();
  EXPECT_FALSE(item.isChecked()) << "follows the control";
  delete panel;
  EXPECT_EQ(item.Control(), nullptr);
  // With the control gone, a trigger has nothing to show, and the item must not stay checked.
  item.trigger();
  EXPECT_FALSE(item.isChecked());
}

TEST(TBX, SubmenuPopupSeparatorDockAndArrange) {
  TTBXSubmenuItem sub(QStringLiteral("Sub"));
  int popups = 0;
  sub.OnPopup = [&popups](TTBXSubmenuItem&, bool fromLink) {
    // A popup opened directly by the program reports fromLink as false.
    EXPECT_FALSE(fromLink);
    ++popups;
  };
  sub.addAction(QStringLiteral("A"));
  sub.popup(QPoint(10, 10));
  sub.close();
  EXPECT_EQ(popups, 1);

  TTBXSeparatorItem separator;
  EXPECT_TRUE(separator.isSeparator());
  EXPECT_TRUE(TTarvoMenuNode(&separator).IsSeparator());

  TTBXDock dock;
  EXPECT_EQ(dock.Area(), Qt::TopToolBarArea);
  dock.SetPosition(dpRight);
  EXPECT_EQ(dock.Area(), Qt::RightToolBarArea);

  QWidget bar;
  auto* a = new TTBXToolButton(&bar);
  a->setText(QStringLiteral("Buy"));
  a->setGeometry(50, 2, 30, 20);
  auto* hidden = new TTBXToolButton(&bar);
  // The bar is never shown, so no button is on screen; only the explicit hide sets this one apart.
  // Its width of 10 takes no room either: b lands at 30, right after a, and not at 40.
  hidden->setGeometry(7, 2, 10, 20);
  hidden->hide();
  auto* b = new TTBXToolButton(&bar);
  b->setGeometry(90, 2, 40, 20);
  ArrangeToolBar(bar);
  EXPECT_EQ(a->x(), 0);
  EXPECT_EQ(b->x(), 30);
  EXPECT_EQ(hidden->x(), 7) << "hidden ones keep their places";
  // The test sets no tool tip; the caption serves as one.
  EXPECT_EQ(a->toolTip(), QStringLiteral("Buy"));
}

} // namespace
