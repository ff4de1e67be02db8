/*
 * Sorts boards into keyword groups and keeps the state behind two linked lists, the markets and
 * their boards. Show lists the markets and applies the stored selection, so SetSelectedBoards has
 * to come before it. Later market choices go through FillBoards, which rebuilds the board items,
 * marks those found in the selection and then writes the selection back from the items. The key
 * expiry test and the rotation of warning texts share no state with the lists.
 */
#include "Core/ConnDialogs/zoSelectBoardsRules.h"

#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SameText.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <climits>

namespace {

// The market number of a board whose market is not in the market list: after every listed
// market, however many there are.
constexpr int kMarketNotListed = INT_MAX;

// Keywords at registration and board names at lookup both pass through here, which makes the
// keyword tests ignore case; both follow the default locale at the time of the call.
QString UpperCased(const QString& text) {
  return QLocale().toUpper(text);
}

} // namespace

// Needs a name already upper-cased, since the stored keywords are and contains is case-sensitive.
// With no keywords, bgAllKeywords and bgNoneKeywords take every board of the market and
// bgAnyKeyword takes none.
bool TBoardGroup::Matches(const QString& market, const QString& upperName) const {
  if (fDefault || !SameIdentifier(market, fMarket))
    return false;
  switch (fKeywordMode) {
  case bgAllKeywords:
    return std::all_of(fKeywords.begin(), fKeywords.end(),
                       [&](const QString& word) { return upperName.contains(word); });
  case bgAnyKeyword:
    return std::any_of(fKeywords.begin(), fKeywords.end(),
                       [&](const QString& word) { return upperName.contains(word); });
  case bgNoneKeywords:
    return std::none_of(fKeywords.begin(), fKeywords.end(),
                        [&](const QString& word) { return upperName.contains(word); });
  case bgIgnoreKeywords:
    break;
  }
  return false;
}

void TBoardGroupManager::RegisterBoardGroup(const QString& groupCaption, const QString& marketId,
                                            const QStringList& keywords,
                                            TBoardGroupKeywordMode keywordMode) {
  // Checked before anything is built, so a refused group leaves the list as it was. Indexes stay
  // within 0 to 18 and can't meet kNoGroup, 19.
  if (Count() >= kMaxGroups)
    throw Exception(Format(QStringLiteral("Can't define more then %d board groups"), kMaxGroups));
  auto group = std::make_unique<TBoardGroup>();
  group->fMarket = marketId;
  if (keywordMode == bgIgnoreKeywords) {
    group->fDefault = true;
  } else {
    group->fCaption = groupCaption;
    group->fKeywordMode = keywordMode;
    for (const QString& word : keywords)
      group->fKeywords << UpperCased(word);
  }
  fList.push_back(std::move(group));
}

// Two passes let a keyword group win over a default one registered earlier: with the default at 0
// and a bgAnyKeyword group for "REPO" at 1, "Repo 7 days" gives 1 and "Bonds" gives 0.
int TBoardGroupManager::FindGroup(const QString& marketId, const QString& boardName) const {
  const QString upperName = UpperCased(boardName);
  for (int i = 0; i < Count(); ++i)
    if (fList[size_t(i)]->Matches(marketId, upperName))
      return i;
  for (int i = 0; i < Count(); ++i)
    if (fList[size_t(i)]->fDefault && SameIdentifier(fList[size_t(i)]->fMarket, marketId))
      return i;
  return kNoGroup;
}

bool TBoardGroupManager::HasMarket(const QString& marketId) const {
  return std::any_of(fList.begin(), fList.end(), [&](const std::unique_ptr<TBoardGroup>& group) {
    return SameIdentifier(group->fMarket, marketId);
  });
}

TBoardGroupManager& BoardGroups() {
  static TBoardGroupManager groups;
  return groups;
}

// ---- TSelectBoardsModel

TSelectBoardsModel::TSelectBoardsModel(std::vector<TBoardMarket> markets,
                                       std::vector<TBoardRow> boards,
                                       const TBoardGroupManager& groups)
    : fMarkets(std::move(markets)), fBoards(std::move(boards)), fGroups(groups) {}

void TSelectBoardsModel::SetSelectedBoards(const QStringList& boards) {
  fSelected = boards;
  // Show and PreselectBoards look boards up with binary_search, which needs exactly this
  // case-sensitive order.
  fSelected.sort(Qt::CaseSensitive);
  fSelected.removeDuplicates();
}

void TSelectBoardsModel::Show(const TTexts& texts) {
  fTexts = texts;
  fListed.clear();
  for (const TBoardMarket& market : fMarkets) {
    const bool hasBoard = std::any_of(fBoards.begin(), fBoards.end(), [&](const TBoardRow& b) {
      return b.MarketId && *b.MarketId == market.MarketId;
    });
    if (market.Status.trimmed() == u"A" && hasBoard)
      fListed.push_back(market);
  }
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // A market without a name is compared as an empty string and so comes before the named ones,
  // although MarketCaption shows its identifier.
  std::stable_sort(fListed.begin(), fListed.end(),
                   [&](const TBoardMarket& a, const TBoardMarket& b) {
                     return collator.compare(a.MarketName.value_or(QString()),
                                             b.MarketName.value_or(QString())) < 0;
                   });
  fMarketSelected.assign(fListed.size(), false);
  fItems.clear();
  fBoardListEnabled = false;

  if (!fSelected.isEmpty()) {
    // The markets of the stored boards; a stored board the table no longer has selects none.
    QSet<QString> storedMarkets;
    for (const TBoardRow& board : fBoards)
      if (board.MarketId && std::binary_search(fSelected.begin(), fSelected.end(), board.BoardId))
        storedMarkets.insert(*board.MarketId);
    // FillBoards also drops from the selection the stored boards whose market isn't listed,
    // because it rewrites the selection from the items it built.
    if (!storedMarkets.isEmpty()) {
      for (size_t i = 0; i < fListed.size(); ++i)
        fMarketSelected[i] = storedMarkets.contains(fListed[i].MarketId);
      FillBoards();
    }
  } else if (fListed.size() == 1) {
    fMarketSelected[0] = true;
    FillBoards();
    // FillBoards has just marked nothing, the selection being empty, so the items are marked here
    // and the selection is collected a second time.
    for (TBoardListItem& item : fItems)
      item.Selected = true;
    UpdateSelection();
  }
}

// The result is a sort key as well as an index into fListed; kMarketNotListed must not reach
// MarketCaption, where at() would throw.
int TSelectBoardsModel::MarketNumber(const QString& marketId) const {
  for (size_t i = 0; i < fListed.size(); ++i)
    if (fListed[i].MarketId == marketId)
      return int(i);
  return kMarketNotListed;
}

QString TSelectBoardsModel::MarketCaption(int marketNumber) const {
  const TBoardMarket& market = fListed.at(size_t(marketNumber));
  return market.MarketName ? *market.MarketName : market.MarketId;
}

void TSelectBoardsModel::FillBoards() {
  QSet<QString> chosen;
  for (size_t i = 0; i < fListed.size(); ++i)
    if (fMarketSelected[i])
      chosen.insert(fListed[i].MarketId);

  // The sort keys of one board, worked out once so that the comparison doesn't repeat the group
  // search; Board is the index in fBoards and survives the sorting.
  struct TEntry {
    int Market;
    int Group;
    int Board;
    bool NotListed;
  };
  std::vector<TEntry> entries;
  for (size_t i = 0; i < fBoards.size(); ++i) {
    const TBoardRow& board = fBoards[i];
    if (!board.MarketId || !chosen.contains(*board.MarketId))
      continue;
    // An empty NotListed text has to be ruled out first, since every name contains the empty
    // string.
    entries.push_back({MarketNumber(*board.MarketId),
                       fGroups.FindGroup(*board.MarketId, board.BoardName), int(i),
                       !fTexts.NotListed.isEmpty() && board.BoardName.contains(fTexts.NotListed)});
  }
  // Boards with a name first, by market in list order, by group, the "not listed" ones after
  // the others, then by name; equal entries keep the table's order.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
    const QString& nameA = fBoards[size_t(a.Board)].BoardName;
    const QString& nameB = fBoards[size_t(b.Board)].BoardName;
    // Two nameless boards count as equal whatever their markets, so they keep the table's order at
    // the end; if their markets alternate, a header is added at each change.
    if (nameA.isEmpty() || nameB.isEmpty())
      return !nameA.isEmpty() && nameB.isEmpty();
    if (a.Market != b.Market)
      return a.Market < b.Market;
    // kNoGroup is higher than any group index, which puts ungrouped boards last within their
    // market.
    if (a.Group != b.Group)
      return a.Group < b.Group;
    if (a.NotListed != b.NotListed)
      return b.NotListed;
    return collator.compare(nameA, nameB) < 0;
  });

  fItems.clear();
  const TEntry* previous = nullptr;
  for (const TEntry& entry : entries) {
    if (!previous || previous->Market != entry.Market || previous->Group != entry.Group) {
      QString caption;
      if (entry.Market == kMarketNotListed) {
        caption = fTexts.OtherBoards;
      } else {
        const QString name = MarketCaption(entry.Market);
        // For a market named "Shares", an ungrouped board goes under "Other (Shares)" if the
        // market has groups, and under plain "Shares" if it has none.
        if (entry.Group == TBoardGroupManager::kNoGroup)
          caption = fGroups.HasMarket(*fBoards[size_t(entry.Board)].MarketId)
                        ? Format(QStringLiteral("%s (%s)"), fTexts.OtherBoards, name)
                        : name;
        else if (fGroups.Items(entry.Group).IsDefault())
          caption = name;
        else
          caption = fGroups.Items(entry.Group).Caption();
      }
      fItems.push_back({caption, -1, false});
    }
    fItems.push_back({fBoards[size_t(entry.Board)].BoardName, entry.Board, false});
    previous = &entry;
  }
  fBoardListEnabled = true;
  // The order matters: PreselectBoards reads the old selection, and UpdateSelection then replaces
  // it. Swapped, the new items, all still unmarked, would empty the selection.
  PreselectBoards();
  UpdateSelection();
}

// Walks backwards so that a header is reached after its boards and is marked when all of them are.
// For header, a (chosen), b (not chosen), b clears the flag and the header stays unmarked; the
// flag is then reset for the group above.
void TSelectBoardsModel::PreselectBoards() {
  bool allSelected = true;
  for (auto item = fItems.rbegin(); item != fItems.rend(); ++item) {
    if (item->IsHeader()) {
      item->Selected = allSelected;
      allSelected = true;
    } else {
      item->Selected = std::binary_search(fSelected.begin(), fSelected.end(),
                                          fBoards[size_t(item->Board)].BoardId);
      if (!item->Selected)
        allSelected = false;
    }
  }
}

void TSelectBoardsModel::UpdateSelection() {
  QStringList selected;
  for (const TBoardListItem& item : fItems)
    if (!item.IsHeader() && item.Selected)
      selected << fBoards[size_t(item.Board)].BoardId;
  SetSelectedBoards(selected);
}

// Entries missing from `selected` count as not chosen. Boards of a market that is dropped leave
// the selection, and choosing the market again doesn't bring them back.
void TSelectBoardsModel::SetMarketSelection(const std::vector<bool>& selected) {
  for (size_t i = 0; i < fMarketSelected.size(); ++i)
    fMarketSelected[i] = i < selected.size() && selected[i];
  FillBoards();
}

// Marks are taken as given: a marked header doesn't mark its boards here.
void TSelectBoardsModel::SetBoardSelection(const std::vector<bool>& selected) {
  for (size_t i = 0; i < fItems.size(); ++i)
    fItems[i].Selected = i < selected.size() && selected[i];
  UpdateSelection();
}

// Markets with a null or blank name stay unchosen. The board list must be rebuilt before
// SelectAllBoards, which marks whatever items are there.
void TSelectBoardsModel::SelectAllMarkets() {
  for (size_t i = 0; i < fListed.size(); ++i)
    fMarketSelected[i] = !fListed[i].MarketName.value_or(QString()).trimmed().isEmpty();
  FillBoards();
  SelectAllBoards();
}

void TSelectBoardsModel::SelectAllBoards() {
  for (TBoardListItem& item : fItems)
    item.Selected = !item.Text.trimmed().isEmpty();
  UpdateSelection();
}

int TSelectBoardsModel::SelectedBoardCount() const {
  return int(std::count_if(fItems.begin(), fItems.end(), [](const TBoardListItem& item) {
    return !item.IsHeader() && item.Selected;
  }));
}

// The total includes boards of markets that aren't listed, so it stays the same as markets are
// chosen.
QString TSelectBoardsModel::Summary(const QString& summary) const {
  const int count = SelectedBoardCount();
  return Format(FormatPlural(summary, count), count, int(fBoards.size()));
}

// Counts one header for each group and each market without building the list: 10 boards, 3 groups
// and 2 markets give 15.
int TSelectBoardsModel::NeededRows() const {
  QSet<QString> markets;
  for (const TBoardRow& board : fBoards)
    if (board.MarketId)
      markets.insert(*board.MarketId);
  return int(fBoards.size()) + fGroups.Count() + int(markets.size());
}

bool KeyExpiryDue(int64_t privateValidTo, int64_t nowSeconds) {
  if (privateValidTo == 0)
    return false;
  constexpr int64_t kDay = 86400;
  // The division drops the part day: with 15 days left less one second it gives 14 and the warning
  // is due, with exactly 15 days it isn't.
  return !(nowSeconds < privateValidTo && (privateValidTo - nowSeconds) / kDay > 14);
}

bool TWarningRotation::Add(const QString& text) {
  fList << text;
  return fList.size() == 1;
}

QString TWarningRotation::Next() {
  if (fList.isEmpty())
    return {};
  // fNext may stand one past the end and wraps only here. After A and B it is 2: a warning C added
  // now is shown next, otherwise A returns.
  const int index = fNext < fList.size() ? fNext : 0;
  fNext = index + 1;
  return fList.at(index);
}
