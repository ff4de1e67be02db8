/*
 * Counts signalled rows per action and turns the counts into menu entries and a blinking button.
 * Each item keeps two sets of row ids, those counted and those still unseen; a change to them goes
 * through UpdateCaption, which rebuilds the text and calls UpdateMenu. UpdateMenu wakes due
 * reminders, finds the active items, advances the blink state and hands the result to the screen.
 * The map owns the items while the menu lines and the last active item are plain pointers into it,
 * so deletion must clear those first.
 */
#include "Core/Signals/zoSignals.h"

#include "libraries/Rvs/Source/Action/RvsActions.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// The toolbar's rectangle and the button's font while the button blinks "up".
constexpr uint32_t kBlinkFontColor = 0xFFFFFFFF;
constexpr uint32_t kBlinkToolbarColor = 0xFFFF2B05;
// A seen row of an entry with a reminder: not delayed (0) would make it active again.
constexpr double kSilentDelay = 1.0 / kMSecsPerDay;

// A signal without a row gets id 0, so repeated ones count as a single row.
uint32_t RowIdOf(const TRvsRecord* row) {
  return row ? row->RowID() : 0;
}

QString KeyOf(const QString& code) {
  return code.toUpper();
}

} // namespace

// Binary search, so fItems must stay sorted and free of duplicates. In {3, 7, 9}, 7 gives true
// with index 1, and 8 gives false with index 2, where Add would insert it.
bool TSortedList::Find(uint32_t value, int& index) const {
  const auto at = std::lower_bound(fItems.begin(), fItems.end(), value);
  index = static_cast<int>(at - fItems.begin());
  return at != fItems.end() && *at == value;
}

int TSortedList::Add(uint32_t value) {
  int index = 0;
  if (!Find(value, index))
    fItems.insert(fItems.begin() + index, value);
  return index;
}

int TSortedList::IndexOf(uint32_t value) const {
  int index = 0;
  return Find(value, index) ? index : -1;
}

bool TSortedList::Remove(uint32_t value) {
  int index = 0;
  if (!Find(value, index))
    return false;
  fItems.erase(fItems.begin() + index);
  return true;
}

TSignalItem::TSignalItem(TSignalManager& manager, TRvsContextAction* action)
    : fManager(manager), fAction(action), fCode(action->Code()) {}

// Due from the start time until midnight. Both sides are whole milliseconds of the day, rounded
// because a day fraction is inexact: 09:00 is 0.375 of a day, or 32400000.
bool TSignalItem::ReminderDue(TDateTime now) const {
  if (!Settings || !Settings->Remind)
    return false;
  return std::llround(TimeOf(now).Value * kMSecsPerDay) >= Settings->Startup.msecsSinceStartOfDay();
}

bool TSignalItem::Active(TDateTime now) const {
  if (CurrentActive.Count() > 0)
    return true;
  // An exact comparison with 0 works because "not delayed" is assigned as a default TDateTime, not
  // calculated.
  return Settings && ReminderDue(now) && EverSignalled.Count() > 0 && ActiveDelayed.Value == 0;
}

TSignalManager::TSignalManager(ISignalManagerHost& host, QObject* parent)
    : QObject(parent), fHost(host) {}

TSignalManager::~TSignalManager() = default;

void TSignalManager::SetUi(ISignalMenuUi* ui) {
  fUi = ui;
  if (!fUi)
    return;
  fSavedButton = fUi->SavedSignalButton();
  fButton = fSavedButton;
  fState = ssOff;
  // Sent directly, since ShowEntries skips a list equal to the last one and a new screen would
  // stay empty. The button is likewise shown below even if UpdateMenu returns early for a hidden
  // toolbar.
  fUi->ShowSignalEntries(fEntries);
  UpdateMenu(true);
  fUi->ShowSignalButton(fButton);
}

TSignalItem* TSignalManager::ItemByCode(const QString& code) const {
  const auto found = fList.find(KeyOf(code));
  return found == fList.end() ? nullptr : found->second.get();
}

QString SignalItemName(const QStringList& sections, TRvsContextAction* action) {
  const QString ident = action->Name() + QStringLiteral(".Signal");
  const TTarvoTranslator& translator = Translator();
  for (auto section = sections.crbegin(); section != sections.crend(); ++section)
    if (translator.Contains(*section, ident))
      return translator.Translate(*section, ident, action->Caption());
  return action->Caption();
}

TSignalItem* TSignalManager::Item(TRvsContextAction* action) const {
  return action ? ItemByCode(action->Code()) : nullptr;
}

bool TSignalManager::AppendEvent(TRvsContextAction* action, TCaptionStyle style,
                                 const TSignalItemSettings* settings, int position,
                                 TSignalSeparator separator, bool autoReset) {
  // One item per action code; a second append leaves the first one's settings alone.
  if (!action || Item(action))
    return false;
  auto item = std::make_unique<TSignalItem>(*this, action);
  TSignalItem* added = item.get();
  added->AutoReset = autoReset;
  if (settings)
    added->Settings = *settings;
  added->Style = style;
  added->Position = position;
  added->ItemCaption =
      fHost.SignalPrefixByAction(action) + SignalItemName(fHost.SignalSections(action), action);
  // Before the first item placed after it; equal positions keep their order of arrival.
  auto at = std::find_if(fMenu.begin(), fMenu.end(), [position](const TMenuLine& line) {
    return !line.Separator && line.Item->Position > position;
  });
  // A separator before that item stays with it.
  while (at != fMenu.end() && at != fMenu.begin() && std::prev(at)->Separator &&
         std::prev(at)->Item == at->Item)
    --at;
  // Inserting invalidates iterators, so `at` is taken again and now points to the new item; its
  // separator goes at that place or one past it.
  at = fMenu.insert(at, TMenuLine{added, false});
  if (separator == spBefore)
    fMenu.insert(at, TMenuLine{added, true});
  else if (separator == spAfter)
    fMenu.insert(at + 1, TMenuLine{added, true});
  fList.emplace(KeyOf(action->Code()), std::move(item));
  UpdateCaption(*added);
  return true;
}

void TSignalManager::DeleteEvent(TRvsContextAction* action) {
  if (action)
    DeleteEventByCode(action->Code());
}

void TSignalManager::DeleteEventByCode(const QString& code) {
  TSignalItem* item = ItemByCode(code);
  if (!item)
    return;
  // Cleared here because UpdateMenu, which would find a new one, does nothing while the toolbar is
  // hidden.
  if (fLastActiveItem == item)
    fLastActiveItem = nullptr;
  std::erase_if(fMenu, [item](const TMenuLine& line) { return line.Item == item; });
  fList.erase(KeyOf(item->Code()));
  UpdateMenu(true);
}

void TSignalManager::SignalEvent(TRvsContextAction* action, const TRvsRecord* row, bool silent) {
  TSignalItem* item = Item(action);
  if (!item)
    return;
  const uint32_t id = RowIdOf(row);
  // A row already counted is ignored even after it was seen. It can signal again only once
  // RemoveEvent with `forget` or ClearEvents has dropped its id.
  if (item->EverSignalled.IndexOf(id) >= 0)
    return;
  item->EverSignalled.Add(id);
  if (silent) {
    item->ActiveDelayed = TDateTime(kSilentDelay);
  } else {
    item->CurrentActive.Add(id);
    item->LastActivated = fHost.SystemDateTime();
    item->ActiveDelayed = TDateTime();
  }
  UpdateCaption(*item);
}

void TSignalManager::RemoveEvent(TRvsContextAction* action, const TRvsRecord* row, bool forget) {
  TSignalItem* item = Item(action);
  if (!item)
    return;
  const uint32_t id = RowIdOf(row);
  // The unseen mark goes in either case, the counted id only with `forget`. Unseen ids are also
  // counted ones, so with `forget` the second result alone tells whether a count changed.
  const bool wasActive = item->CurrentActive.Remove(id);
  const bool wasCounted = forget && item->EverSignalled.Remove(id);
  if (forget ? wasCounted : wasActive)
    UpdateCaption(*item);
}

void TSignalManager::ResetEvents(TRvsContextAction* action) {
  TSignalItem* item = Item(action);
  if (!item)
    return;
  // The reminder's interval runs from this moment. The counted rows stay, as Active needs them to
  // bring the entry back.
  if (item->Settings)
    item->ActiveDelayed = fHost.SystemDateTime();
  item->CurrentActive.Clear();
  UpdateCaption(*item);
}

void TSignalManager::ClearEvents(TRvsContextAction* action) {
  TSignalItem* item = Item(action);
  if (!item)
    return;
  item->EverSignalled.Clear();
  item->CurrentActive.Clear();
  item->ActiveDelayed = TDateTime();
  UpdateCaption(*item);
}

void TSignalManager::ClearEvents() {
  for (const TMenuLine& line : fMenu)
    if (!line.Separator)
      ClearEvents(line.Item->Action());
}

void TSignalManager::UpdateCaption(TSignalItem& item) {
  // Skipped during a batch; the outermost EndUpdate rebuilds every item.
  if (fUpdateCounter != 0)
    return;
  switch (item.Style) {
  case csBothActiveTotal:
    item.Caption = QStringLiteral("%1: \t%2/%3")
                       .arg(item.ItemCaption)
                       .arg(item.CurrentActive.Count())
                       .arg(item.EverSignalled.Count());
    break;
  case csTotalEventsOnly:
    item.Caption = QStringLiteral("%1: \t%2").arg(item.ItemCaption).arg(item.EverSignalled.Count());
    break;
  case csJustText:
    item.Caption = item.ItemCaption;
    break;
  }
  item.Visible = fHost.SignalActionVisible(item.Action(), fOrderMethods);
  UpdateMenu(true);
}

void TSignalManager::EndUpdate() {
  // A call without a matching BeginUpdate is ignored, so the counter cannot go negative.
  if (fUpdateCounter <= 0)
    return;
  if (--fUpdateCounter == 0)
    for (const TMenuLine& line : fMenu)
      if (!line.Separator)
        UpdateCaption(*line.Item);
}

void TSignalManager::SetOrderMethods(uint32_t orderMethods) {
  if (orderMethods == fOrderMethods)
    return;
  fOrderMethods = orderMethods;
  UpdateCaptions();
}

void TSignalManager::UpdateCaptions() {
  for (const TMenuLine& line : fMenu)
    if (!line.Separator)
      UpdateCaption(*line.Item);
}

void TSignalManager::UpdateMenu(bool changed) {
  // UpdateCaption calls back into this method, so the flag stops the recursion. With a hidden
  // toolbar nothing advances, reminders included.
  if (fInternalUpdate || !ToolbarVisible())
    return;
  fInternalUpdate = true;
  // Taken before a reminder can set `changed`, so a timer tick still advances the blink when it
  // also wakes an entry.
  const bool blink = !changed;
  const TDateTime now = fHost.SystemDateTime();
  // Reminders: a seen entry turns active again once its interval has passed.
  for (auto line = fMenu.rbegin(); line != fMenu.rend(); ++line) {
    TSignalItem* item = line->Item;
    if (line->Separator || !item->Settings || item->Settings->Interval < 60 ||
        !item->ReminderDue(now) || item->ActiveDelayed.Value <= 0)
      continue;
    // Whole minutes, counted in milliseconds so that a fraction's rounding loses none.
    const int64_t minutes =
        std::llround((now.Value - item->ActiveDelayed.Value) * kMSecsPerDay) / (60 * 1000);
    // With an interval of 300 seconds and an entry seen at 10:00:00, 10:04:59 gives 4 minutes and
    // waits, while 10:05:00 gives 5 and wakes it.
    if (minutes >= item->Settings->Interval / 60) {
      item->ActiveDelayed = TDateTime();
      UpdateCaption(*item); // its menu update waits for this one
      changed = true;
    }
  }
  // A plain tick keeps the earlier count and last active item; only a change recounts them.
  if (changed) {
    fTotalActivated = 0;
    fLastActiveItem = nullptr;
    for (auto line = fMenu.rbegin(); line != fMenu.rend(); ++line) {
      if (line->Separator)
        continue;
      TSignalItem* item = line->Item;
      item->Bold = item->Active(now);
      if (!item->Bold)
        continue;
      ++fTotalActivated;
      // The walk runs from the bottom up and needs a strictly later time, so on a tie the lower
      // entry wins.
      if (!fLastActiveItem || item->LastActivated > fLastActiveItem->LastActivated)
        fLastActiveItem = item;
    }
  }
  if (fTotalActivated == 0) {
    if (fState != ssOff) {
      fState = ssOff;
      fButton = fSavedButton;
    }
  } else {
    fButton.Caption = QStringLiteral("%1: %2").arg(fSavedButton.Caption).arg(fTotalActivated);
    if (fLastActiveItem)
      fButton.ImageIndex = fLastActiveItem->Action()->ImageIndex();
    // A change starts the cycle from off in the normal look but leaves a running blink in its
    // phase. Ticks then alternate: off, change to ssOnDown, tick to ssOnUp, tick to ssOnDown.
    if (!blink) {
      if (fState == ssOff)
        fState = ssOnDown;
    } else {
      fState = fState == ssOnUp ? ssOnDown : ssOnUp;
    }
    if (fState == ssOnDown) {
      fButton.FontColor = fSavedButton.FontColor;
      fButton.Highlight = false;
      fButton.HighlightColor = fSavedToolbarColor;
    } else if (fState == ssOnUp) {
      fButton.FontColor = kBlinkFontColor;
      fButton.Highlight = true;
      fButton.HighlightColor = kBlinkToolbarColor;
    }
  }
  ShowEntries();
  ShowButton();
  fInternalUpdate = false;
}

void TSignalManager::ShowEntries() {
  std::vector<TSignalMenuEntry> entries;
  entries.reserve(fMenu.size());
  for (const TMenuLine& line : fMenu) {
    TSignalMenuEntry entry;
    entry.Separator = line.Separator;
    // A separator follows its item's visibility, so a hidden entry leaves no stray line.
    entry.Visible = line.Item->Visible;
    if (!line.Separator) {
      entry.Code = line.Item->Code();
      entry.Caption = line.Item->Caption;
      entry.Bold = line.Item->Bold;
      entry.ImageIndex = line.Item->Action()->ImageIndex();
    }
    entries.push_back(std::move(entry));
  }
  // This runs on every blink tick, and showing entries rebuilds the whole menu, so an equal list
  // is not sent.
  if (entries == fEntries)
    return;
  fEntries = std::move(entries);
  if (fUi)
    fUi->ShowSignalEntries(fEntries);
}

void TSignalManager::ShowButton() {
  if (fUi)
    fUi->ShowSignalButton(fButton);
}

void TSignalManager::ItemClicked(const QString& code) {
  TSignalItem* item = ItemByCode(code);
  if (!item || !item->Visible)
    return;
  TRvsContextAction* action = item->Action();
  if (item->AutoReset) {
    // After the action has opened its window; the item may be gone by then.
    QPointer<TSignalManager> self(this);
    // A copy of the code, looked up again later, because a captured item pointer could dangle.
    const QString key = item->Code();
    QTimer::singleShot(0, this, [self, key] {
      if (self)
        if (TSignalItem* again = self->ItemByCode(key))
          self->ResetEvents(again->Action());
    });
  }
  fHost.ShowActionMarket(action);
  // Kept last: the item and action are not touched after it.
  action->Execute();
}

void TSignalManager::ButtonClicked() {
  if (fLastActiveItem)
    ItemClicked(fLastActiveItem->Code());
}
