/*
 * Turns option values and typed text into what the controls show and back, decides access flags,
 * and reorders title constants, all without touching a widget. The number edits share ParseNumber
 * and come in pairs: a lenient check while typing and a final one that always yields a value in
 * range. TEventList works on copies, so Load must come before the edits and Save after them, while
 * the source events are still alive.
 */
#include "Core/Setup/zoSetupRules.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

// The scale is inverted: 204 gives 51 * 50 / 255 = 10 and 51 gives 40. Multiplying first matters,
// as integer division would otherwise drop nearly everything.
int BlendingToPosition(int32_t blendingValue) {
  return (255 - blendingValue) * 50 / 255;
}

// Division truncates, so a round trip can shift a value: 128 shows as position 24, which converts
// back to 132.
int32_t PositionToBlending(int position) {
  return (50 - position) * 255 / 50;
}

QString BlendingPercentText(int position) {
  return QString::number(position * 100 / 50) + QStringLiteral(" %");
}

namespace {

constexpr double kMinRefresh = 0.2;
constexpr double kMaxRefresh = 60;

// A number in the user's notation or the invariant one.
std::optional<double> ParseNumber(const QString& text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  // The locale goes first, so its reading wins where both accept a text: with German settings
  // "1.000" is a thousand.
  double value = QLocale().toDouble(trimmed, &ok);
  if (!ok)
    value = trimmed.toDouble(&ok);
  // Both conversions accept "inf" and "nan", which the callers' comparisons and clamps could not
  // handle.
  if (!ok || !std::isfinite(value))
    return std::nullopt;
  return value;
}

} // namespace

std::optional<double> RefreshWhileTyping(const QString& text) {
  const std::optional<double> value = ParseNumber(text);
  if (!value)
    return std::nullopt;
  // Zero is let through, so typing "0.5" is not interrupted at its first digit.
  if (*value > 0 && *value < kMinRefresh)
    return kMinRefresh;
  if (*value > kMaxRefresh)
    return kMaxRefresh;
  return std::nullopt;
}

double RefreshOnLeave(const QString& text) {
  const std::optional<double> value = ParseNumber(text);
  if (!value)
    return 1.0;
  return std::clamp(*value, kMinRefresh, kMaxRefresh);
}

std::optional<int> LifeTimeWhileTyping(const QString& text) {
  const std::optional<double> value = ParseNumber(text);
  if (value && *value < 0)
    return 0;
  return std::nullopt;
}

// Clamping happens on the double, before the cast, because converting an oversized double to int
// is undefined. "2.9" gives 2 and "-5" gives 0.
int LifeTimeOnLeave(const QString& text) {
  const std::optional<double> value = ParseNumber(text);
  // The edit holds at most three digits.
  return value ? int(std::clamp(std::trunc(*value), 0.0, 999.0)) : 0;
}

TSetupAccess SetupAccess(const TSetupAccessFacts& facts) {
  TSetupAccess access;
  if (!facts.ShowUserOptions) {
    access.SyncTrans = access.ConfirmTrans = access.EntryOptions = false;
    access.ClassicMenu = true;
    return access;
  }
  access.SyncTrans = facts.TransactionsAllowed;
  access.ConfirmTrans = facts.TransactionsAllowed;
  // An administrator needs AdminMightTrade as well: without it SyncTrans and ConfirmTrans may be
  // open while EntryOptions stays closed.
  access.EntryOptions =
      facts.TransactionsAllowed && (facts.AdminMightTrade || !facts.IsAdministrator);
  access.ClassicMenu = !facts.ClassicTableMenu;
  return access;
}

// The empty check is needed because every string contains the empty one.
QStringList OfferedLanguages(const QStringList& languages, const QString& supported) {
  QStringList offered;
  for (const QString& language : languages)
    if (!language.isEmpty() && supported.contains(language))
      offered << language;
  return offered;
}

// Rows must be ascending and distinct, and `target` counts rows before the removal. With A B C D
// E, rows {1, 3} and target 5, taking D and B lowers the target to 3, giving A C E B D and the
// result {3, 4}.
std::vector<int> MoveTitleConstants(TAppTitleConstants& constants, const std::vector<int>& selected,
                                    int target) {
  const int count = constants.Count();
  target = std::clamp(target, 0, count);
  std::vector<TAppTitleConstant> items;
  items.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i)
    items.push_back(constants.Item(i));
  // Walking from the last row to the first, each selected constant leaves its place; the
  // target moves up for every one taken from at or above it.
  std::vector<TAppTitleConstant> moved;
  for (auto row = selected.crbegin(); row != selected.crend(); ++row) {
    if (*row < 0 || *row >= int(items.size()))
      continue;
    // Inserting at the front restores the ascending order that the backward walk reverses.
    moved.insert(moved.begin(), items[std::size_t(*row)]);
    items.erase(items.begin() + *row);
    if (*row < target)
      --target;
  }
  target = std::clamp(target, 0, int(items.size()));
  items.insert(items.begin() + target, moved.begin(), moved.end());
  constants.Clear();
  for (const TAppTitleConstant& item : items) {
    TAppTitleConstant& added = constants.Add(item.Key, item.Visible);
    added.Name = item.Name;
  }
  std::vector<int> rows;
  rows.reserve(moved.size());
  for (int i = 0; i < int(moved.size()); ++i)
    rows.push_back(target + i);
  return rows;
}

// With {0, 2} the last row is 2 and the size 2, so the gap enables Up; {0, 1} is already packed at
// the top.
bool TitleConstUpEnabled(const std::vector<int>& selected) {
  if (selected.empty())
    return false;
  // The first row may still move up into a gap of the selection below it.
  return selected.front() > 0 || selected.back() >= int(selected.size());
}

// Among 5 rows, {2, 4} passes since 2 <= 4 - 2, while {3, 4} is packed at the bottom and fails.
bool TitleConstDownEnabled(const std::vector<int>& selected, int count) {
  if (selected.empty())
    return false;
  const int last = count - 1;
  return selected.back() < last || selected.front() <= selected.back() - int(selected.size());
}

// ---- TEventList

void TEventList::Clear() {
  fEvents.clear();
  fOriginEvents.clear();
}

void TEventList::Add(const QString& /*name*/, TSignalItemSettings* event) {
  auto copy = std::make_unique<TSignalItemSettings>(event->Name(), event->Caption(), event->Hint(),
                                                    event->Editable());
  *copy = *event;
  fEvents.push_back(std::move(copy));
  fOriginEvents.push_back(event);
}

// Unsaved edits in the old copies are lost. Hidden events get no copy, so an index here is not an
// index into `events`.
void TEventList::Load(TSignalItemList& events) {
  Clear();
  for (int i = 0; i < events.Count(); ++i)
    if (TSignalItemSettings* event = events.GetItem(i); event->Visible)
      Add(event->Name(), event);
}

// Both vectors grow and empty together, so equal indexes belong together. The origins are not
// owned and must still exist here.
void TEventList::Save() {
  for (std::size_t i = 0; i < fEvents.size(); ++i)
    *fOriginEvents[i] = *fEvents[i];
}
