/*
 * Derives the sheet buttons' texts, the navigation targets and the two sheet menus from the
 * desktop model as it stands, keeping no state between calls. SheetTarget does the index
 * arithmetic, CanChooseLayer uses it to tell whether a direction leads anywhere, and ChooseLayer
 * asks that again before it changes the board. The menu builders return entries with raw frame and
 * sheet pointers, so a list is good only as long as the windows and sheets it names.
 */
#include "Core/Desktop/zoMDISheetBar.h"

#include "Core/Desktop/zoMDI.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

constexpr int kListedWindows = 10;

} // namespace

QString SheetShortcutSuffix(int index) {
  if (index < 1 || index > 9)
    return {};
  return QStringLiteral(" (Alt+%1)").arg(index);
}

QString SheetButtonText(const TMDILayer& layer, bool showCaptions) {
  if (showCaptions || layer.Icon() < 0)
    return layer.DisplayName();
  return {};
}

QString SheetButtonHint(const TMDILayer& layer) {
  return layer.Caption() + SheetShortcutSuffix(layer.Index());
}

int SheetTarget(int active, int count, int direction) {
  int target = -1;
  switch (direction) {
  case sdNext:
    target = active + 1;
    break;
  case sdPrevious:
    target = active - 1;
    break;
  case sdFirst:
    target = 1;
    break;
  case sdLast:
    target = count - 1;
    break;
  default:
    return -1;
  }
  // On a board of 4 sheets, sdNext from 3 gives 4 and sdPrevious from 1 gives 0; both become -1.
  // With sheet 0 alone, sdFirst gives 1 and sdLast gives 0, which fail as well.
  return target >= 1 && target < count ? target : -1;
}

bool CanChooseLayer(const TMDIManager& manager, int direction) {
  const TMDIBoard* board = manager.ActiveBoard();
  if (!board)
    return false;
  // The history is asked first, because SheetTarget answers -1 for sdBack.
  if (direction == sdBack)
    return board->CanGoBack();
  return SheetTarget(board->Active(), board->Count(), direction) >= 0;
}

bool ChooseLayer(TMDIManager& manager, int direction) {
  TMDIBoard* board = manager.ActiveBoard();
  if (!board || !CanChooseLayer(manager, direction))
    return false;
  if (direction == sdBack) {
    board->GoBack();
    return true;
  }
  board->SetActive(SheetTarget(board->Active(), board->Count(), direction));
  return true;
}

bool SheetDialogKey(TMDIManager& manager, int key, Qt::KeyboardModifiers modifiers) {
  // The keypad flag is masked out so that keypad digits count too; Ctrl or Shift held with Alt
  // makes the comparison fail.
  if ((modifiers & ~Qt::KeypadModifier) != Qt::AltModifier || key < Qt::Key_1 || key > Qt::Key_9)
    return false;
  TMDIBoard* board = manager.ActiveBoard();
  const int index = key - Qt::Key_0;
  if (!board || index >= board->Count())
    return false;
  board->SetActive(index);
  return true;
}

std::vector<TWindowMenuEntry> WindowMenuEntries(const TMDIManager& manager) {
  std::vector<TWindowMenuEntry> entries;
  const TMDIBoard* board = manager.ActiveBoard();
  if (!board || board->Count() == 0)
    return entries;
  const TMDIFrame* active = manager.ActiveFrame();
  bool activeListed = false;
  int count = 0;
  std::vector<const TMDILayer*> sheets{board->Item(0)};
  // When the on-top sheet is itself the active one it is not added again, or its windows would be
  // listed twice.
  if (const TMDILayer* sheet = manager.ActiveLayer(); sheet && sheet != board->Item(0))
    sheets.push_back(sheet);
  for (const TMDILayer* sheet : sheets) {
    const bool onTop = sheet == board->Item(0);
    for (int i = 0; i < sheet->Count(); ++i) {
      // The count runs on across both sheets: 7 on-top windows leave room for 3 of the active
      // sheet. The next one returns at once, so the go-to entry is not added.
      if (++count > kListedWindows) {
        TWindowMenuEntry other;
        other.Kind = TWindowMenuEntry::OtherWindows;
        other.Text = ConstValue(u"OtherWindows");
        other.Checked = active && !activeListed;
        entries.push_back(other);
        return entries;
      }
      TMDIFrame* frame = sheet->Item(i);
      QString caption = frame->Caption();
      StripInstancePrefix(caption);
      TWindowMenuEntry entry;
      // The tenth window gets the digit 0, as 10 % 10 is 0.
      entry.Text = QStringLiteral("&%1. %2").arg(count % 10).arg(caption);
      entry.Frame = frame;
      entry.OnTop = onTop;
      entry.Checked = frame == active;
      activeListed = activeListed || entry.Checked;
      entries.push_back(entry);
    }
  }
  TWindowMenuEntry goTo;
  goTo.Kind = TWindowMenuEntry::GoToWindow;
  entries.push_back(goTo);
  return entries;
}

std::vector<TMoveToSheetEntry> MoveToSheetEntries(const TMDIManager& manager) {
  std::vector<TMoveToSheetEntry> entries;
  const TMDIFrame* frame = manager.ActiveFrame();
  const TMDIBoard* board = manager.ActiveBoard();
  if (!frame || !board)
    return entries;
  for (int i = 1; i < board->Count(); ++i) {
    TMDILayer* sheet = board->Item(i);
    entries.push_back({sheet, sheet->DisplayName(), sheet->Icon(), frame->Layer() == sheet, false});
  }
  entries.push_back({nullptr, QStringLiteral("-"), -1, false, true});
  entries.push_back(
      {nullptr, TranslateMDIConst(QStringLiteral("AddNewSheet"), QStringLiteral("New Window...")),
       -1, false, false});
  return entries;
}
