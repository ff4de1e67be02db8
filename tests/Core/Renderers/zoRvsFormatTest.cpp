/*
 * Checks cell renderers, the renderer registry, and the colour and text helpers behind them,
 * mostly through tables of inputs and expected results. A typical renderer case inserts a row into
 * a small in-memory table, hands Render or Format a recording canvas and a cell rectangle, then
 * compares three things: the recorded calls, the rectangle as the renderer left it, and the
 * returned flag. The registry and the shared image list are global state, so the RvsFormat fixture
 * resets both around each test. The colour and text groups at the end are plain function checks
 * and need no fixture.
 */
#include "Core/Renderers/zoRvsFormat.h"
#include "RecordingCanvas.h"

#include "libraries/Rvs/Source/Data/RvsLookups.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

using Calls = std::vector<std::string>;

// ID (the key column of plain cells: UTF-16 text, or 8-bit when asked), V and D
// (numbers).
std::unique_ptr<TRvsTable> MakeCells(TRvsDataType idType = dtWideString) {
  // The caller owns the table, while the column and row pointers taken from it are plain ones, so
  // it has to stay alive for as long as a test uses them. Rows may be inserted with fewer values
  // than the three columns, as several tests pass an ID alone.
  auto table = std::make_unique<TRvsTable>(QStringLiteral("CELLS"));
  table->Columns()->Add(QStringLiteral("ID"), idType)->SetLength(4);
  table->Columns()->Add(QStringLiteral("V"), dtDouble);
  table->Columns()->Add(QStringLiteral("D"), dtDouble);
  return table;
}

// The result is a borrowed pointer; callers pass names that MakeCells or the test itself has just
// added.
TRvsColumn* ColumnOf(TRvsTable* table, const char* name) {
  return table->Columns()->GetName(QString::fromLatin1(name));
}

// Counts its own destruction, to see the registry release it.
class TCountedRenderer : public TBaseRenderer {
 public:
  // Keeps only the address of the counter, so the int must outlive the renderer, including a
  // renderer still held by the registry.
  explicit TCountedRenderer(int* destroyed) : fDestroyed(destroyed) {}
  // Adds one per destroyed instance, so two renderers can share a counter and the total tells how
  // many are gone.
  ~TCountedRenderer() override { ++*fDestroyed; }

 private:
  int* fDestroyed;
};

// Clearing before as well as after makes a test independent of what ran earlier in the process.
// The image list is a member, so it is in place before SetUp runs and is taken away after
// TearDown. It offers 30 images of 16 x 16, the size behind the pixel numbers in the cases below.
class RvsFormat : public testing::Test {
 protected:
  void SetUp() override { ClearRenderers(); }
  void TearDown() override { ClearRenderers(); }
  TSharedImages fImages{InterfacePtr<IImageList>(new TFakeImageList())};
};

} // namespace

// Lookup ignores case but needs the whole name: "checkmark" is found, "Plus" is not. An unknown or
// empty name gives an empty pointer rather than an error. The result is a general interface, which
// As turns into the wanted class or interface.
TEST_F(RvsFormat, RegistryHoldsTheBuiltInRenderersByName) {
  EXPECT_FALSE(FindRenderer(QStringLiteral("PlusMinus")));
  RegisterBuiltInRenderers();
  EXPECT_EQ(RendererRegistry().Count(), 4);
  EXPECT_TRUE(FindRenderer(QStringLiteral("PlusMinus")).As<TPlusMinusRenderer>());
  EXPECT_TRUE(FindRenderer(QStringLiteral("checkmark")).As<TCheckMarkRenderer>());
  EXPECT_TRUE(FindRenderer(QStringLiteral("ENTRYSTATUS")).As<TEntryStatusRenderer>());
  EXPECT_TRUE(FindRenderer(QStringLiteral("EntryStatus")).As<IHintProvider>());
  const auto rtde = FindRenderer(QStringLiteral("RtdeStatus")).As<TCharMapImageRenderer>();
  ASSERT_TRUE(rtde);
  // The offset is the image of the first mapped character; later characters follow on from it.
  EXPECT_EQ(rtde->Offset(), 20);
  EXPECT_FALSE(FindRenderer(QStringLiteral("Plus")));
  EXPECT_FALSE(FindRenderer(QString()));
  // Kept in name order.
  EXPECT_EQ(RendererRegistry().Names(0), QStringLiteral("CheckMark"));
  // Index 3 is the last of the four entries, so together with index 0 this pins both ends of the
  // sorted list.
  EXPECT_EQ(RendererRegistry().Names(3), QStringLiteral("RtdeStatus"));
}

// Follows ownership through reference counts: the registry holds one reference per entry, and
// replacing or clearing an entry must give that reference back.
TEST_F(RvsFormat, RegisteringANameAgainReleasesTheOldRendererAndClearReleasesAll) {
  int destroyed = 0;
  RegisterBuiltInRenderers();
  InterfacePtr<IInterface> first(new TCountedRenderer(&destroyed));
  RegisterRenderer(QStringLiteral("PlusMinus"), first);
  // One reference is the local variable's, the other the registry's.
  EXPECT_EQ(first->RefCount(), 2);
  const InterfacePtr<IInterface> second(new TPlusMinusRenderer());
  RegisterRenderer(QStringLiteral("PLUSMINUS"), second);
  // The name differs only in case, so it replaces the entry instead of adding one: the count stays
  // at 4 and the registry's reference to the old renderer is dropped.
  EXPECT_EQ(first->RefCount(), 1);
  EXPECT_EQ(FindRenderer(QStringLiteral("PlusMinus")), second);
  EXPECT_EQ(RendererRegistry().Count(), 4);
  // This was the last reference, so the destructor runs here and the counter reaches 1.
  first = nullptr;
  EXPECT_EQ(destroyed, 1);

  // The temporary pointer is gone after this statement, which leaves the registry as sole owner.
  // The counter must therefore stay at 1 until ClearRenderers raises it to 2.
  RegisterRenderer(QStringLiteral("Counted"),
                   InterfacePtr<IInterface>(new TCountedRenderer(&destroyed)));
  EXPECT_EQ(RendererRegistry().Count(), 5);
  EXPECT_EQ(destroyed, 1);
  ClearRenderers();
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(RendererRegistry().Count(), 0);
  // Clearing drops only the registry's reference; a renderer that is also held elsewhere lives on.
  EXPECT_EQ(second->RefCount(), 1);
  EXPECT_FALSE(FindRenderer(QStringLiteral("Counted")));
}

// Every code without a mapped character has no image: codes from 1104 up, such as "ё" and
// "№", must not take the first mapped character's image.
TEST_F(RvsFormat, CharMapGivesImagesOnlyToItsCharacters) {
  // Indice gives the position within "ACF", without the offset of 20; GetImageIndex, checked
  // further down, adds it.
  const TCharMapImageRenderer map(QStringLiteral("ACF"), 20);
  struct Case {
    char16_t code;
    int entry;
  };
  // The codes sit on both sides of the edge at 1104 and go up to the largest 16-bit value, with a
  // lone surrogate among them. Lower-case "a" has no entry, so the mapping is case-sensitive.
  const Case cases[] = {{0, -1},    {u'A', 0},    {u'B', -1},   {u'C', 1},    {u'F', 2},
                        {u'a', -1}, {1102, -1},   {1103, -1},   {1104, -1},   {1105, -1},
                        {1106, -1}, {0x2116, -1}, {0x20AC, -1}, {0xD800, -1}, {0xFFFF, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.code));
    EXPECT_EQ(map.Indice(c.code), c.entry);
  }
  // Sweeps the whole code table: exactly three entries may be non-negative, which rules out a
  // stray mapping that the picked cases would miss.
  int mapped = 0;
  for (int code = 0; code < TCharMapImageRenderer::kCodeCount; ++code)
    mapped += map.Indice(char16_t(code)) >= 0 ? 1 : 0;
  EXPECT_EQ(mapped, 3);

  // Through cells: the wide key column holds any character, the 8-bit one decodes
  // Windows-1251 ("ё" is 0xB8, "№" 0xB9, "я" 0xFF).
  struct CellCase {
    const char16_t* text;
    int image;
    bool wideOnly; // not held by Windows-1251
  };
  // Only the first character of the key counts: "FA" gives F, entry 2, and 20 + 2 = 22. A missing
  // image is -1 and not 20 - 1, so the offset is not added to it.
  const CellCase cells[] = {{u"A", 20, false},      {u"C", 21, false},      {u"F", 22, false},
                            {u"B", -1, false},      {u"FA", 22, false},     {u"\u0450", -1, true},
                            {u"\u0451", -1, false}, {u"\u2116", -1, false}, {u"\u044F", -1, false},
                            {u"\u20AC", -1, false}, {u"\uFFFF", -1, true},  {u"", -1, false}};
  for (const TRvsDataType type : {dtWideString, dtString, dtChars}) {
    auto table = MakeCells(type);
    TCharMapImageRenderer renderer(QStringLiteral("ACF"), 20);
    TRvsColumn* column = ColumnOf(table.get(), "V");
    for (const auto& c : cells) {
      // The 8-bit columns cannot hold these characters, so the expected image would say nothing
      // about the renderer there.
      if (c.wideOnly && type != dtWideString)
        continue;
      const QString text = QString::fromUtf16(c.text);
      SCOPED_TRACE(testing::Message() << int(type) << " " << text.toStdString());
      TRvsRecord* row = table->Insert({text, 1.0});
      EXPECT_EQ(renderer.GetImageIndex(column, row), c.image);
    }
    // A null key is treated like an empty one: no image.
    EXPECT_EQ(renderer.GetImageIndex(column, table->Insert({Variant::Null(), 1.0})), -1);
  }
}

TEST_F(RvsFormat, BaseClassesDrawNothingAndFormatAsTheColumn) {
  auto table = MakeCells();
  TRvsColumn* value = ColumnOf(table.get(), "V");
  // The two decimals belong to the column, and the formatter takes them from there: 1234.5 becomes
  // "1234.50", with no thousands separator. A null value gives an empty string.
  value->SetDecimals(2);
  TRvsRecord* row = table->Insert({QStringLiteral("A"), 1234.5});
  TBaseFormatter formatter;
  EXPECT_EQ(formatter.FormatValue(value, row, row->GetDataC(value)), QStringLiteral("1234.50"));
  EXPECT_EQ(formatter.FormatValue(value, row, Variant::Null()), QString());
  TBaseRenderer renderer;
  TRecordingCanvas canvas;
  TRect bounds{0, 0, 50, 16};
  EXPECT_FALSE(renderer.Render(canvas, value, row, bounds));
  // True: the grid goes on drawing the cell.
  EXPECT_TRUE(renderer.Format(canvas, value, row, bounds));
  int width = 33;
  // The width is passed by reference; the base class leaves it alone, and derived renderers change
  // it to make room for their image.
  renderer.Adjust(width);
  EXPECT_EQ(width, 33);
  EXPECT_EQ(bounds, TRect(0, 0, 50, 16));
  EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(RvsFormat, RtdeStatusDrawsItsImagesAtTheLeftOfTheCell) {
  RegisterBuiltInRenderers();
  // Asks for the cell interface instead of the class, so the calls below go through the virtual
  // methods.
  const auto renderer = FindRenderer(QStringLiteral("RtdeStatus")).As<ITarvoCellRenderer>();
  ASSERT_TRUE(renderer);
  auto table = MakeCells();
  TRvsColumn* column = ColumnOf(table.get(), "V");
  struct Case {
    const char* id;
    Calls calls;
    int left;
  };
  // The cell runs from 2 to 80 and is 20 high. The 16-pixel image starts at the left edge, 2, and
  // is centred at (20 - 16) / 2 = 2 from the top. The left edge then moves by the image width plus
  // a gap of 4: 2 + 16 + 4 = 22.
  const Case cases[] = {{"A", {"image 20 2,2,18,18 1"}, 22},
                        {"C", {"image 21 2,2,18,18 1"}, 22},
                        {"F", {"image 22 2,2,18,18 1"}, 22},
                        // No image, but the room of one is kept so that the texts align.
                        {"B", {}, 22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TRecordingCanvas canvas;
    TRect bounds{2, 0, 80, 20};
    EXPECT_FALSE(
        renderer->Render(canvas, column, table->Insert({QString::fromLatin1(c.id)}), bounds));
    EXPECT_EQ(canvas.calls, c.calls);
    EXPECT_EQ(bounds, TRect(c.left, 0, 80, 20));
  }
  // Adjust adds 18 to the given width, 40 + 18 = 58, while drawing an image takes 20 pixels off
  // the cell.
  int width = 40;
  renderer->Adjust(width);
  EXPECT_EQ(width, 58);

  // Aligned right, the image ends at the cell's right edge, 100 - 16 = 84, and it is the right
  // edge that moves in, to 100 - 20 = 80. X is the first mapped character, so its image is the
  // offset itself, 3.
  TCharMapImageRenderer right(QStringLiteral("X"), 3);
  right.SetRightAlign(true);
  TRecordingCanvas canvas;
  TRect bounds{0, 0, 100, 16};
  right.Render(canvas, column, table->Insert({QStringLiteral("X")}), bounds);
  EXPECT_EQ(canvas.calls, Calls{"image 3 84,0,100,16 1"});
  EXPECT_EQ(bounds, TRect(0, 0, 80, 16));
}

// DrawCellImage draws an image at one side of the cell and shrinks the rectangle, passed by
// reference, by the image width plus 4. Three outcomes have to be kept apart: image and room, room
// alone for index -1, and neither when the cell is narrower than the image.
TEST_F(RvsFormat, CellImagePlacement) {
  struct Case {
    TRect bounds;
    bool right;
    int index;
    Calls calls;
    TRect after;
  };
  // The vertical offset is half the spare height and may be negative: (10 - 16) / 2 = -3. An odd
  // remainder leaves the image nearer the top: height 21 gives 5 + 2 = 7. In a cell exactly as
  // wide as the image the left edge ends up past the right one, 30 against 26, so code using the
  // rectangle afterwards must cope with a negative width.
  const Case cases[] = {
      {{10, 0, 100, 20}, false, 5, {"image 5 10,2,26,18 1"}, {30, 0, 100, 20}},
      {{10, 0, 100, 20}, true, 5, {"image 5 84,2,100,18 1"}, {10, 0, 80, 20}},
      // Exactly as wide as the image.
      {{10, 0, 26, 16}, false, 1, {"image 1 10,0,26,16 1"}, {30, 0, 26, 16}},
      // One pixel too narrow: moved back inside it overhangs at the other edge, and is left
      // out.
      {{10, 0, 25, 16}, false, 1, {}, {10, 0, 25, 16}},
      {{10, 0, 25, 16}, true, 1, {}, {10, 0, 25, 16}},
      {{10, 0, 12, 16}, false, 1, {}, {10, 0, 12, 16}},
      // Lower than the image: centred, overhanging above and below.
      {{0, 0, 50, 10}, false, 2, {"image 2 0,-3,16,13 1"}, {20, 0, 50, 10}},
      {{0, 5, 50, 26}, false, 2, {"image 2 0,7,16,23 1"}, {20, 5, 50, 26}},
      // No image: only the room.
      {{10, 0, 100, 20}, false, -1, {}, {30, 0, 100, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TRecordingCanvas::RectText(c.bounds) + (c.right ? " right" : " left"));
    TRecordingCanvas canvas;
    // A copy, because the call changes the rectangle and the case is needed unchanged for the
    // trace text.
    TRect bounds = c.bounds;
    DrawCellImage(canvas, c.index, bounds, c.right);
    EXPECT_EQ(canvas.calls, c.calls);
    EXPECT_EQ(bounds, c.after);
  }

  // Without a shared list (or with an empty one) images count as 8 x 8 and none is drawn.
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty);
    // Replaces the fixture's list. Its destructor sets the shared list to null and does not
    // restore the previous one, so checks that need real images have to come before this loop.
    TSharedImages images(empty ? InterfacePtr<IImageList>(new TFakeImageList(0))
                               : InterfacePtr<IImageList>());
    EXPECT_EQ(RendererImageSize(), TSize(8, 8));
    TRecordingCanvas canvas;
    TRect bounds{10, 0, 100, 20};
    DrawCellImage(canvas, 3, bounds, false);
    EXPECT_TRUE(canvas.calls.empty());
    // The fallback size still reserves room: 10 + 8 + 4 = 22, although nothing is drawn.
    EXPECT_EQ(bounds, TRect(22, 0, 100, 20));
  }
}

TEST_F(RvsFormat, CheckMarks) {
  TCheckMarkRenderer renderer;
  auto table = MakeCells(dtString);
  TRvsColumn* column = ColumnOf(table.get(), "V");
  struct Case {
    Variant id;
    Calls calls;
  };
  const Case cases[] = {{QStringLiteral("A"), {"image 6 0,0,16,16 1"}},
                        {QStringLiteral("B"), {"image 7 0,0,16,16 1"}},
                        {QStringLiteral("I"), {"image 14 0,0,16,16 1"}},
                        {QStringLiteral("IX"), {"image 14 0,0,16,16 1"}},
                        {QStringLiteral("J"), {}},
                        {QStringLiteral("a"), {}},
                        {QStringLiteral("@"), {}},
                        {QString(), {}},
                        {Variant::Null(), {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.IsNull() ? std::string("null") : c.id.AsString().toStdString());
    TRecordingCanvas canvas;
    TRect bounds{0, 0, 60, 16};
    // Render returns true with or without a mark, unlike the character-map renderer, which returns
    // false in both cases.
    EXPECT_TRUE(renderer.Render(canvas, column, table->Insert({c.id}), bounds));
    EXPECT_EQ(canvas.calls, c.calls);
    // Room is taken only when a mark is drawn; a cell without one keeps its full width.
    EXPECT_EQ(bounds.Left, c.calls.empty() ? 0 : 20);
  }
  int width = 120;
  renderer.Adjust(width);
  // The incoming width, 120, is replaced by a fixed one rather than added to.
  EXPECT_EQ(width, TCheckMarkRenderer::kWidth);

  // A table without "ID" gives plain cells no key: nothing is drawn.
  TRvsTable bare(QStringLiteral("BARE"));
  // The cell's own value is "A", which would be a valid mark as a key, so an empty canvas shows
  // that the value is not used in place of the missing key.
  bare.Columns()->Add(QStringLiteral("V"), dtString)->SetLength(2);
  TRecordingCanvas canvas;
  TRect bounds{0, 0, 60, 16};
  EXPECT_TRUE(
      renderer.Render(canvas, ColumnOf(&bare, "V"), bare.Insert({QStringLiteral("A")}), bounds));
  EXPECT_TRUE(canvas.calls.empty());
}

// Format works purely through the canvas's font colour: green for positive, red for negative,
// unchanged for zero and null. The brush colour is only read, to judge whether the text would be
// readable on it.
TEST_F(RvsFormat, PlusMinusColoursTheTextReadablyOnItsBackground) {
  TPlusMinusRenderer renderer;
  auto table = MakeCells();
  TRvsColumn* column = ColumnOf(table.get(), "V");
  // Differs from every colour the renderer sets here, so an unchanged font colour can be told from
  // a newly set one.
  constexpr TArgbColor kUntouched = 0xFF123456;
  struct Case {
    Variant value;
    TArgbColor background;
    TArgbColor text;
  };
  const Case cases[] = {
      {5.0, 0xFFFFFFFF, 0xFF006600},
      {-5.0, 0xFFFFFFFF, 0xFFDF0029},
      {0.001, 0xFFC0C0C0, 0xFF006600},
      // Green text (brightness 60) on a dark background (32) is brightened by 3.0.
      {5.0, 0xFF202020, 0xFF36D014},
      // Red (71) stands out enough from the same background.
      {-5.0, 0xFF202020, 0xFFDF0029},
      // An unset background counts as black.
      {5.0, kNoColor, 0xFF006600},
      {0.0, 0xFFFFFFFF, kUntouched},
      {Variant::Null(), 0xFFFFFFFF, kUntouched},
  };
  for (const auto& c : cases) {
    // The -999 is just a label for null in the failure message; no such value is inserted.
    SCOPED_TRACE(testing::Message() << (c.value.IsNull() ? -999 : c.value.AsDouble()) << " on "
                                    << std::hex << c.background);
    TRecordingCanvas canvas;
    // The background has to be on the canvas before Format runs, since the text colour is chosen
    // against it.
    canvas.SetBrushColor(c.background);
    canvas.SetFontColor(kUntouched);
    TRect bounds{0, 0, 50, 16};
    TRvsRecord* row = table->Insert({QStringLiteral("x"), c.value});
    EXPECT_TRUE(renderer.Format(canvas, column, row, bounds));
    // The number itself is the grid's to draw.
    EXPECT_FALSE(renderer.Render(canvas, column, row, bounds));
    EXPECT_EQ(canvas.FontColor(), c.text);
    EXPECT_EQ(canvas.BrushColor(), c.background);
    EXPECT_TRUE(canvas.calls.empty());
    EXPECT_EQ(bounds, TRect(0, 0, 50, 16));
  }
  // A text column: numbers in text count, other text leaves the colours.
  TRvsColumn* text = ColumnOf(table.get(), "ID");
  struct TextCase {
    const char* text;
    TArgbColor color;
  };
  // The sign is taken from the number the text stands for, so "0" behaves like a numeric zero, and
  // text that is not a number is skipped without an error.
  const TextCase texts[] = {{"-2", 0xFFDF0029},
                            {"3.5", 0xFF006600},
                            {"abc", kUntouched},
                            {"", kUntouched},
                            {"0", kUntouched}};
  for (const auto& c : texts) {
    SCOPED_TRACE(c.text);
    TRecordingCanvas canvas;
    canvas.SetBrushColor(0xFFFFFFFF);
    canvas.SetFontColor(kUntouched);
    TRect bounds{0, 0, 50, 16};
    EXPECT_TRUE(
        renderer.Format(canvas, text, table->Insert({QString::fromLatin1(c.text)}), bounds));
    EXPECT_EQ(canvas.FontColor(), c.color);
  }
}

namespace {
// Ignores the value and returns ten characters, 70 pixels on the recording canvas, so a renderer
// measuring the raw number instead would put the arrow elsewhere.
class TFixedText : public IRvsFormat {
 public:
  QString FormatValue(TRvsColumn*, TRvsRecord*, const Variant&) override {
    return QStringLiteral("0123456789");
  }
};
} // namespace

// The sign of the second column chooses the arrow, image 1 for a rise and image 0 for a fall,
// while the price text decides where it stands. With no change, a null change or a null price, the
// cell is left as it is.
TEST_F(RvsFormat, PriceArrowStandsLeftOfTheRightAlignedText) {
  auto table = MakeCells();
  TRvsColumn* price = ColumnOf(table.get(), "V");
  TPriceUpDownRenderer renderer(ColumnOf(table.get(), "D"));
  // "12.5" is 28 pixels wide on the recording canvas.
  struct Case {
    Variant value, delta;
    TRect bounds;
    Calls calls;
    int left;
  };
  // For the first case the text starts at 100 - 28 = 72; a gap of 4 puts the arrow's right edge at
  // 68 and its left at 52, and 68 becomes the cell's new left edge. At width 48 the arrow starts
  // at 48 - 28 - 4 - 16 = 0 and just fits; at 47 it would start at -1 and is dropped.
  const Case cases[] = {
      {12.5, 0.25, {0, 0, 100, 16}, {"image 1 52,0,68,16 1"}, 68},
      {12.5, -3.0, {0, 0, 100, 20}, {"image 0 52,2,68,18 1"}, 68},
      {12.5, 0.0, {0, 0, 100, 16}, {}, 0},
      {12.5, Variant::Null(), {0, 0, 100, 16}, {}, 0},
      {Variant::Null(), 1.0, {0, 0, 100, 16}, {}, 0},
      // The arrow does not fit beside the text.
      {12.5, 1.0, {0, 0, 47, 16}, {}, 0},
      {12.5, 1.0, {0, 0, 48, 16}, {"image 1 0,0,16,16 1"}, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TRecordingCanvas::RectText(c.bounds));
    TRecordingCanvas canvas;
    TRect bounds = c.bounds;
    EXPECT_FALSE(
        renderer.Render(canvas, price, table->Insert({QString(), c.value, c.delta}), bounds));
    EXPECT_EQ(canvas.calls, c.calls);
    EXPECT_EQ(bounds, TRect(c.left, c.bounds.Top, c.bounds.Right, c.bounds.Bottom));
  }
  // The text is measured as the column's formatter writes it.
  price->SetFormatter(InterfacePtr<IRvsFormat>(new TFixedText()));
  TRecordingCanvas canvas;
  TRect bounds{0, 0, 100, 16};
  // With ten characters the arrow ends at 100 - 70 - 4 = 26 and starts at 10.
  renderer.Render(canvas, price, table->Insert({QString(), 1.0, 1.0}), bounds);
  EXPECT_EQ(canvas.calls, Calls{"image 1 10,0,26,16 1"});
  int width = 30;
  renderer.Adjust(width);
  // Here Adjust adds the bare image width: 30 + 16 = 46.
  EXPECT_EQ(width, 46);
}

namespace {

// ORDERS with STATUS and its lookup text "STATUS.Text" from STATUSES (ID, DESCRIPTION).
struct TOrders {
  // The table and column pointers below are taken from this store, so they are good only while the
  // struct lives.
  TRvsStore store{QStringLiteral("M")};
  TRvsTable* statuses;
  TRvsTable* orders;
  TRvsColumn* status;
  TRvsColumn* text;
  TOrders() {
    statuses = store.Tables()->Add(QStringLiteral("STATUSES"));
    statuses->Columns()->Add(QStringLiteral("ID"), dtString)->SetLength(1);
    statuses->Columns()->Add(QStringLiteral("DESCRIPTION"), dtString)->SetLength(30);
    // The lookup column added further down matches on this column.
    statuses->SetPrimaryKey(QStringLiteral("ID"));
    statuses->Insert({QStringLiteral("N"), QStringLiteral("Not accepted")});
    statuses->Insert({QStringLiteral("Y"), QStringLiteral("Accepted")});
    // A status that exists but has no description, as opposed to one that is missing from the
    // table altogether.
    statuses->Insert({QStringLiteral("X"), Variant::Null()});
    orders = store.Tables()->Add(QStringLiteral("ORDERS"));
    status = orders->Columns()->Add(QStringLiteral("STATUS"), dtString);
    status->SetLength(1);
    // Takes the order's STATUS, finds the STATUSES row with the same ID and shows its DESCRIPTION.
    text = AddLookupColumn(orders, QStringLiteral("STATUS.Text"), QStringLiteral("STATUSES"),
                           QStringLiteral("STATUS"), QStringLiteral("ID"),
                           QStringLiteral("DESCRIPTION"));
  }
};

} // namespace

// Format sets the colours and GetHint gives the description, both from the key behind the lookup
// column rather than from the text shown. This is why they are called with m.text, and why the
// plain STATUS column yields nothing.
TEST_F(RvsFormat, EntryStatusColoursAndHint) {
  TOrders m;
  TEntryStatusRenderer renderer;
  constexpr TArgbColor kBrush = 0xFF101010;
  constexpr TArgbColor kFont = 0xFF202020;
  struct Case {
    Variant status;
    bool result;
    TArgbColor brush, font;
    const char* hint;
  };
  // The result tells whether there was a key, not whether a colour was set: "X" and "Q" return
  // false with both colours unchanged, and only null returns true. The hint is empty both for a
  // status without a description and for an unknown one.
  const Case cases[] = {
      {QStringLiteral("N"), false, 0xFFFF2B05, 0xFFFFFFFF, "Not accepted"},
      {QStringLiteral("Y"), false, 0xFF00FB9E, 0xFF000000, "Accepted"},
      {QStringLiteral("X"), false, kBrush, kFont, ""},
      {QStringLiteral("Q"), false, kBrush, kFont, ""},
      {Variant::Null(), true, kBrush, kFont, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status.IsNull() ? std::string("null") : c.status.AsString().toStdString());
    TRvsRecord* row = m.orders->Insert({c.status});
    TRecordingCanvas canvas;
    canvas.SetBrushColor(kBrush);
    canvas.SetFontColor(kFont);
    TRect bounds{0, 0, 40, 16};
    EXPECT_EQ(renderer.Format(canvas, m.text, row, bounds), c.result);
    EXPECT_EQ(canvas.BrushColor(), c.brush);
    EXPECT_EQ(canvas.FontColor(), c.font);
    EXPECT_EQ(bounds, TRect(0, 0, 40, 16));
    EXPECT_EQ(renderer.GetHint(m.text, row).toStdString(), c.hint);
    // A plain column (ORDERS has no "ID") has no key and no hint.
    EXPECT_TRUE(renderer.Format(canvas, m.status, row, bounds));
    EXPECT_TRUE(renderer.GetHint(m.status, row).isEmpty());
  }
}

namespace {

// SECURITIES keyed by board and code, with check marks; TRADES naming securities.
struct TMarket {
  // As in TOrders, the pointers below come from this store and go with it.
  TRvsStore store{QStringLiteral("M")};
  TRvsTable* securities;
  TRvsTable* trades;
  TRvsColumn* board;
  TRvsColumn* code;
  TMarket() {
    securities = store.Tables()->Add(QStringLiteral("SECURITIES"));
    securities->Columns()->Add(QStringLiteral("SECBOARD"), dtString)->SetLength(4);
    securities->Columns()->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
    securities->Columns()->Add(QStringLiteral("SYS_CHECKMARK"), dtString)->SetLength(1);
    // Find takes its values in this order, board first and then code.
    securities->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
    // USD and EUR are listed on both boards with different marks, so the image drawn reveals which
    // board was used. "J" and the empty mark are rows that are found but have nothing to draw.
    const char* rows[][3] = {{"CETS", "USD", "A"},
                             {"CETS", "EUR", "I"},
                             {"CETS", "GBP", "J"},
                             {"TOM", "USD", "C"},
                             {"TOM", "EUR", ""}};
    for (const auto& r : rows)
      securities->Insert(
          {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])});
    trades = store.Tables()->Add(QStringLiteral("TRADES"));
    board = trades->Columns()->Add(QStringLiteral("SECBOARD"), dtString);
    board->SetLength(4);
    code = trades->Columns()->Add(QStringLiteral("SECCODE"), dtString);
    code->SetLength(12);
  }
  // Adds a new row on each call and does not require the security to exist, which lets the tests
  // name unknown ones.
  TRvsRecord* Trade(const char* boardId, const char* codeId) {
    return trades->Insert({QString::fromLatin1(boardId), QString::fromLatin1(codeId)});
  }
};

// What the renderer draws for one cell of the given row.
Calls Paint(TSecCodeRenderer& renderer, TRvsColumn* column, TRvsRecord* row) {
  // A fresh canvas and rectangle per cell keep the results of successive calls apart. The right
  // edge moves in from 100 to 80 only when a mark is drawn, so cells without one keep their full
  // width.
  TRecordingCanvas canvas;
  TRect bounds{0, 0, 100, 20};
  EXPECT_FALSE(renderer.Render(canvas, column, row, bounds));
  EXPECT_EQ(bounds.Right, canvas.calls.empty() ? 100 : 80);
  return canvas.calls;
}

} // namespace

TEST_F(RvsFormat, SecCodeShowsTheSecuritysCheckMark) {
  TMarket m;
  TSecCodeRenderer renderer(m.trades, m.board, m.code, m.securities);
  // Passing everything to the constructor does not settle the mode; that waits for the first cell.
  EXPECT_EQ(renderer.RendererMode(), rmUninitialized);
  struct Case {
    const char* board;
    const char* code;
    Calls calls;
  };
  const Case cases[] = {{"CETS", "USD", {"image 6 84,2,100,18 1"}},
                        {"CETS", "EUR", {"image 14 84,2,100,18 1"}},
                        {"TOM", "USD", {"image 8 84,2,100,18 1"}},
                        {"CETS", "GBP", {}},
                        {"TOM", "EUR", {}},
                        {"CETS", "CNY", {}},
                        {"", "USD", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.board) + "/" + c.code);
    EXPECT_EQ(Paint(renderer, m.code, m.Trade(c.board, c.code)), c.calls);
    // A security that is not found draws nothing but leaves the renderer enabled for the next row.
    EXPECT_EQ(renderer.RendererMode(), rmEnabled);
  }
  int width = 10;
  renderer.Adjust(width);
  EXPECT_EQ(width, 28);

  // A row of another table switches the renderer off for good.
  EXPECT_TRUE(
      Paint(renderer, m.code, m.securities->Find({QStringLiteral("CETS"), QStringLiteral("USD")}))
          .empty());
  // Disabled is a final state here: the valid CETS/USD trade that follows, which drew image 6
  // before, now draws nothing.
  EXPECT_EQ(renderer.RendererMode(), rmDisabled);
  EXPECT_TRUE(Paint(renderer, m.code, m.Trade("CETS", "USD")).empty());
}

// The first painted cell decides between one board, several boards and off, asking the handlers
// for what the constructor was not given. Each block builds its own renderer because the decision
// is kept.
TEST_F(RvsFormat, SecCodeSettlesItsModeOnTheFirstCell) {
  TMarket m;
  // A single board: the row's own board is not looked at.
  {
    TSecCodeRenderer renderer(m.trades, m.board, m.code, m.securities);
    // Counts the handler's calls: two cells are painted, yet it may run only once.
    int asked = 0;
    renderer.SetOnGetBoardMarketType([&](bool& single, Variant& id) {
      ++asked;
      single = true;
      id = QStringLiteral("TOM");
    });
    // The trade says CETS, whose USD has mark A, but the handler's TOM wins and gives mark C,
    // image 8. The next row draws nothing because EUR has an empty mark on TOM, although it has
    // one on CETS.
    EXPECT_EQ(Paint(renderer, m.code, m.Trade("CETS", "USD")), Calls{"image 8 84,2,100,18 1"});
    EXPECT_EQ(Paint(renderer, m.code, m.Trade("CETS", "EUR")), Calls{});
    EXPECT_EQ(renderer.RendererMode(), rmEnabledWithSingleBoard);
    EXPECT_EQ(renderer.Board().AsString(), QStringLiteral("TOM"));
    EXPECT_EQ(asked, 1);
  }
  // Several boards told by the handler: the board column is used.
  {
    TSecCodeRenderer renderer(m.trades, m.board, m.code, m.securities);
    // The identifier is left unset, which is fine because it is not needed when there are several
    // boards.
    renderer.SetOnGetBoardMarketType([](bool& single, Variant&) { single = false; });
    EXPECT_EQ(Paint(renderer, m.code, m.Trade("CETS", "USD")), Calls{"image 6 84,2,100,18 1"});
    EXPECT_EQ(renderer.RendererMode(), rmEnabled);
  }
  // The securities table asked for once; without a board column and a single board, off.
  {
    // Neither a board column nor a securities table is given, and no handler names a single board.
    TSecCodeRenderer renderer(m.trades, nullptr, m.code);
    int asked = 0;
    renderer.SetOnGetSecurities([&](TRvsTable*& securities) {
      ++asked;
      securities = m.securities;
    });
    // The table is obtained, as the checks below show, but without a board no security can be
    // identified, so the renderer turns itself off.
    EXPECT_TRUE(Paint(renderer, m.code, m.Trade("CETS", "USD")).empty());
    EXPECT_EQ(renderer.RendererMode(), rmDisabled);
    EXPECT_EQ(renderer.Securities(), m.securities);
    EXPECT_EQ(asked, 1);
  }
  {
    TSecCodeRenderer renderer(m.trades, m.board, m.code);
    renderer.SetOnGetSecurities([&](TRvsTable*& securities) { securities = m.securities; });
    EXPECT_EQ(Paint(renderer, m.code, m.Trade("TOM", "USD")), Calls{"image 8 84,2,100,18 1"});
  }
  // No securities table at all, or no code column.
  {
    TSecCodeRenderer renderer(m.trades, m.board, m.code);
    // A handler that leaves its argument alone counts as having no table.
    renderer.SetOnGetSecurities([](TRvsTable*&) {});
    EXPECT_TRUE(Paint(renderer, m.code, m.Trade("CETS", "USD")).empty());
    EXPECT_EQ(renderer.RendererMode(), rmDisabled);
  }
  TSecCodeRenderer noCode(m.trades, m.board, nullptr, m.securities);
  // Without a code column the mode is settled in the constructor, before any cell is painted.
  EXPECT_EQ(noCode.RendererMode(), rmDisabled);
  EXPECT_TRUE(Paint(noCode, m.code, m.Trade("CETS", "USD")).empty());
}

// The renderer keeps a plain pointer to a table it does not own and watches for that table's end.
// Both orders of destruction are tried: table first, then renderer first.
TEST_F(RvsFormat, SecCodeLetsGoOfADestroyedSecuritiesTable) {
  TMarket m;
  // Kept outside the market's store so that the test can destroy it at a chosen moment.
  auto securities = std::make_unique<TRvsTable>(QStringLiteral("OWN"));
  securities->Columns()->Add(QStringLiteral("SECBOARD"), dtString)->SetLength(4);
  securities->Columns()->Add(QStringLiteral("SECCODE"), dtString)->SetLength(12);
  securities->Columns()->Add(QStringLiteral("SYS_CHECKMARK"), dtString)->SetLength(1);
  securities->SetPrimaryKey(QStringLiteral("SECBOARD,SECCODE"));
  securities->Insert({QStringLiteral("CETS"), QStringLiteral("USD"), QStringLiteral("B")});
  {
    TSecCodeRenderer renderer(m.trades, m.board, m.code, securities.get());
    EXPECT_EQ(Paint(renderer, m.code, m.Trade("CETS", "USD")), Calls{"image 7 84,2,100,18 1"});
    // The renderer is still alive and enabled here. It must drop the pointer and go back to the
    // uninitialized mode, or the next cell would search a destroyed table.
    securities.reset();
    EXPECT_EQ(renderer.Securities(), nullptr);
    EXPECT_EQ(renderer.RendererMode(), rmUninitialized);
    // Asked again, and off without an answer.
    EXPECT_TRUE(Paint(renderer, m.code, m.Trade("CETS", "USD")).empty());
    EXPECT_EQ(renderer.RendererMode(), rmDisabled);
  }
  // A renderer that goes first leaves no watch behind in the table.
  auto other = std::make_unique<TRvsTable>(QStringLiteral("OTHER"));
  { TSecCodeRenderer renderer(m.trades, m.board, m.code, other.get()); }
  // There is nothing to compare: a watch left registered would make the dying table call a
  // renderer that no longer exists, so getting through this statement is the check.
  other.reset();
}

// Brightness is 0.3 red + 0.59 green + 0.11 blue, rounded, with alpha ignored. For 0xFFDF0029 that
// is 66.9 + 0 + 4.51 = 71.41, so 71.
TEST(RvsFormatColours, Brightness) {
  struct Case {
    TArgbColor color;
    int brightness;
  };
  // 0.3 * 255 = 76.5 goes to the even 76.
  const Case cases[] = {{0xFF000000, 0},   {0xFFFFFFFF, 255}, {0x00FFFFFF, 255}, {0xFFFF0000, 76},
                        {0xFF00FF00, 150}, {0xFF0000FF, 28},  {0xFF006600, 60},  {0xFFDF0029, 71},
                        {0xFF808080, 128}, {0xFF202020, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.color);
    EXPECT_EQ(ColorBrightness(c.color), c.brightness);
  }
}

// BrightenColor adds the colour's brightness times the factor to the channels, split by the same
// weights 0.3, 0.59 and 0.11, and returns an opaque colour. ContrastColor applies it only when
// text and background are too close in brightness.
TEST(RvsFormatColours, BrightenAndContrast) {
  struct Brighten {
    TArgbColor color;
    double factor;
    TArgbColor result;
  };
  // For 0xFF006600 the brightness is 60, and 60 * 3.0 = 180 is shared out as 54, 106 and 20: red 0
  // + 54 = 0x36, green 102 + 106 = 0xD0, blue 0x14. Channels stop at 255, and black stays black
  // whatever the factor, as its brightness is 0.
  const Brighten brighten[] = {{0xFF006600, 3.0, 0xFF36D014}, {0xFFFFFFFF, 1.0, 0xFFFFFFFF},
                               {0x00000000, 5.0, 0xFF000000}, {0xFF646464, 0.3, 0xFF6D7667},
                               {0x80646464, 0.0, 0xFF646464}, {0xFF101010, 3.0, 0xFF1E2C15}};
  for (const auto& c : brighten) {
    SCOPED_TRACE(testing::Message() << std::hex << c.color << " by " << c.factor);
    EXPECT_EQ(BrightenColor(c.color, c.factor), c.result);
  }
  struct Contrast {
    TArgbColor text, background, result;
  };
  // The limit is a brightness difference of 30. On 0x81 (129), text of 99 differs by 30 and stays,
  // while 100 differs by 29 and is changed. On 0x80 (128), 158 stays and 157 is changed. Black on
  // black remains black because there is no brightness to multiply.
  const Contrast contrast[] = {
      // Light backgrounds (above 128): dark enough text stays, else brightened by 0.3.
      {0xFF808080, 0xFFFFFFFF, 0xFF808080},
      {0x00808080, 0xFFFFFFFF, 0xFF808080},
      {0xFFF0F0F0, 0xFFFFFFFF, 0xFFFFFFF8},
      {0xFF636363, 0xFF818181, 0xFF636363},
      {0xFF646464, 0xFF818181, 0xFF6D7667},
      // Dark backgrounds (128 and below): bright enough text stays, else brightened by 3.0.
      {0xFF3C3C3C, 0xFF000000, 0xFF3C3C3C},
      {0xFF101010, 0xFF000000, 0xFF1E2C15},
      {0xFF000000, 0xFF000000, 0xFF000000},
      {0xFF9E9E9E, 0xFF808080, 0xFF9E9E9E},
      {0xFF9D9D9D, 0xFF808080, 0xFFFFFFD1},
  };
  for (const auto& c : contrast) {
    SCOPED_TRACE(testing::Message() << std::hex << c.text << " on " << c.background);
    EXPECT_EQ(ContrastColor(c.text, c.background), c.result);
  }
}

// One shade is 80 percent of each channel, the other lies halfway to 255, both rounded down.
// Bright colours put the darker shade first, others the lighter one: 0xC0 is 192 and gives 153
// (0x99), then 223 (0xDF); with blue one lower the two change places.
TEST(RvsFormatColours, Shades) {
  struct Case {
    TArgbColor color, first, second;
  };
  const Case cases[] = {
      {0xFF000000, 0xFF7F7F7F, 0xFF000000},
      {0x00000000, 0xFF7F7F7F, 0xFF000000},
      // Blue 192 already counts as bright, red and green only above it.
      {0xFFC0C0C0, 0xFF999999, 0xFFDFDFDF},
      {0x80C0C0BF, 0xFFDFDFDF, 0xFF999998},
      {0xFFC10000, 0xFF9A0000, 0xFFE07F7F},
      {0xFF00C100, 0xFF009A00, 0xFF7FE07F},
      {0xFFFFFFFF, 0xFFCCCCCC, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.color);
    // Zero has no alpha and matches none of the expected shades, so an output that is not written
    // shows up as a failure.
    TArgbColor first = 0;
    TArgbColor second = 0;
    ColorShades(c.color, first, second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

TEST(RvsFormatTexts, Numbers) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  // Halves round away from zero, and 1.005 goes up to 1.01 even though its binary value lies
  // slightly below the half. A result that rounds to zero loses its minus sign. Very large values
  // switch to exponent form and ignore the number of digits; ten-digit ones are still grouped.
  const Case cases[] = {
      {1234.5, 2, "1,234.50"},
      {0.125, 2, "0.13"},
      {1.005, 2, "1.01"},
      {-2.5, 0, "-3"},
      {2.5, 0, "3"},
      {0, 3, "0.000"},
      {-0.0001, 2, "0.00"},
      {1234567.891, 1, "1,234,567.9"},
      {-9876543210.0, 0, "-9,876,543,210"},
      {1e20, 2, "1E20"},
      {123456789012345678.0, 0, "1.23456789012E+17"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.digits);
    EXPECT_EQ(NumberToText(c.value, c.digits).toStdString(), c.text);
  }
  // The separators come from the settings passed in; the calls above, which pass none, use a comma
  // for thousands and a point for decimals.
  FormatSettings settings;
  settings.DecimalSeparator = u',';
  settings.ThousandSeparator = u' ';
  EXPECT_EQ(NumberToText(1234.5, 2, settings), QStringLiteral("1 234,50"));

  TRvsColumn column(QStringLiteral("P"), dtDouble);
  column.SetDecimals(3);
  EXPECT_EQ(ColumnNumberToText(2.0005, &column), QStringLiteral("2.001"));
  // A negative number of decimals is treated as none, so 2.4 becomes "2".
  column.SetDecimals(-1);
  EXPECT_EQ(ColumnNumberToText(2.4, &column), QStringLiteral("2"));
}

// The amount is an integer count of ten-thousandths: 12345678 stands for 1234.5678 and gives
// "1,234.57" with two digits. Working on integers keeps all digits exact at the ends of the 64-bit
// range.
TEST(RvsFormatTexts, CurrencyAmounts) {
  struct Case {
    int64_t scaled;
    int digits;
    const char* text;
  };
  // 5000 is exactly one half and rounds away from zero in both directions, while 4999 goes to 0.
  // More than four digits are filled up with zeros, and -4 with two digits loses its sign.
  // INT64_MIN matters because its positive counterpart does not fit in 64 bits, so it cannot
  // simply be negated.
  const Case cases[] = {
      {12345678, 2, "1,234.57"},
      {12345678, 4, "1,234.5678"},
      {-12345, 0, "-1"},
      {5000, 0, "1"},
      {-5000, 0, "-1"},
      {4999, 0, "0"},
      {15, 3, "0.002"},
      {10000, 6, "1.000000"},
      {-4, 2, "0.00"},
      {0, 0, "0"},
      {1234567890000, 0, "123,456,789"},
      {INT64_MAX, 4, "922,337,203,685,477.5807"},
      {INT64_MIN, 4, "-922,337,203,685,477.5808"},
      {INT64_MIN, 0, "-922,337,203,685,478"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scaled << " " << c.digits);
    EXPECT_EQ(CurrencyToText(c.scaled, c.digits).toStdString(), c.text);
  }
}

// A run of characters from code 1 to the space becomes a single space, also at the ends, where it
// is not trimmed away. Code 0 and the no-break space U+00A0 lie outside that range and are kept.
TEST(RvsFormatTexts, BlankFolding) {
  struct Case {
    QString text, folded;
  };
  const Case cases[] = {
      {QStringLiteral("a \t\r\n b"), QStringLiteral("a b")},
      {QStringLiteral("  lead and trail  "), QStringLiteral(" lead and trail ")},
      {QString::fromUtf16(u"\x01x\x1Fy"), QStringLiteral(" x y")},
      {QStringLiteral("a!b~c"), QStringLiteral("a!b~c")},
      {QString(), QString()},
      {QString(QChar(0)) + QStringLiteral("z"), QString(QChar(0)) + QStringLiteral("z")},
      {QString::fromUtf16(u"no\u00A0break"), QString::fromUtf16(u"no\u00A0break")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(FoldBlanks(c.text), c.folded);
  }
}
