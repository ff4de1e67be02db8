#pragma once
// The rules of the board selection, without widgets: the board groups that sort a market's
// boards under named headers by keywords in the board names, and the model of the dialog's
// two lists (the active markets, and the boards of the chosen markets grouped under headers)
// with the stored selection, the pre-selection and the summary.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

enum TBoardGroupKeywordMode { bgIgnoreKeywords, bgAllKeywords, bgAnyKeyword, bgNoneKeywords };

class TBoardGroup {
 public:
  // True when the group takes the board of market `market` whose upper-cased name is
  // `upperName`; a default group takes none here.
  bool Matches(const QString& market, const QString& upperName) const;

  const QString& Market() const { return fMarket; }
  const QString& Caption() const { return fCaption; }
  TBoardGroupKeywordMode KeywordMode() const { return fKeywordMode; }
  const QStringList& Keywords() const { return fKeywords; }
  bool IsDefault() const { return fDefault; }

 private:
  friend class TBoardGroupManager;
  QString fMarket;
  QString fCaption;
  TBoardGroupKeywordMode fKeywordMode = bgIgnoreKeywords;
  QStringList fKeywords;
  bool fDefault = false;
};

class TBoardGroupManager {
 public:
  // At most this many groups; the number itself stands for "in no group".
  static constexpr int kMaxGroups = 19;
  static constexpr int kNoGroup = kMaxGroups;

  // Adds a group; the 20th raises Exception "Can't define more then 19 board groups" and
  // adds nothing. Mode bgIgnoreKeywords makes the market's default group (no caption, no
  // keywords); the others keep the caption and the keywords upper-cased.
  void RegisterBoardGroup(const QString& groupCaption, const QString& marketId,
                          const QStringList& keywords, TBoardGroupKeywordMode keywordMode);
  void Clear() { fList.clear(); }
  int Count() const { return int(fList.size()); }
  const TBoardGroup& Items(int index) const { return *fList.at(size_t(index)); }
  // The number of the board's group in registration order: the first keyword group that
  // takes it, else the market's first default group, else kNoGroup.
  int FindGroup(const QString& marketId, const QString& boardName) const;
  // Whether any group belongs to the market (ASCII case ignored).
  bool HasMarket(const QString& marketId) const;

 private:
  std::vector<std::unique_ptr<TBoardGroup>> fList;
};

// The program's one manager; the program itself registers no group.
TBoardGroupManager& BoardGroups();

// A row of the "MARKETS" table as the dialog reads it.
struct TBoardMarket {
  QString MarketId;
  std::optional<QString> MarketName; // null: the identifier stands for it
  QString Status;
};

// A row of the "BOARDS" table.
struct TBoardRow {
  QString BoardId;
  QString BoardName;
  std::optional<QString> MarketId;
};

// An item of the board list: a board (its index among the boards) or a group header.
struct TBoardListItem {
  QString Text;
  int Board = -1; // -1: a header
  bool Selected = false;
  bool IsHeader() const { return Board < 0; }
};

class TSelectBoardsModel {
 public:
  struct TTexts {
    QString OtherBoards = QStringLiteral("Other");
    QString NotListed = QStringLiteral("not listed");
  };

  TSelectBoardsModel(std::vector<TBoardMarket> markets, std::vector<TBoardRow> boards,
                     const TBoardGroupManager& groups);

  // The stored selection the dialog starts from ("BOARDID" values).
  void SetSelectedBoards(const QStringList& boards);
  // The chosen "BOARDID" values, sorted case-sensitively, without duplicates.
  const QStringList& SelectedBoards() const { return fSelected; }

  // Lists the markets with status "A" that have a board, by name, and selects what the stored
  // selection or a single market asks for.
  void Show(const TTexts& texts);

  // The listed markets, each with its selection.
  const std::vector<TBoardMarket>& Markets() const { return fListed; }
  const std::vector<bool>& MarketSelection() const { return fMarketSelected; }
  // The board list: empty until a market is chosen.
  const std::vector<TBoardListItem>& BoardItems() const { return fItems; }
  const std::vector<TBoardRow>& Boards() const { return fBoards; }
  bool BoardListEnabled() const { return fBoardListEnabled; }

  // The user chose markets: the board list is built again, keeping the chosen boards whose
  // market stays chosen.
  void SetMarketSelection(const std::vector<bool>& selected);
  // The user chose items of the board list.
  void SetBoardSelection(const std::vector<bool>& selected);
  // Ctrl+A in the market list: every market and every item of the board list.
  void SelectAllMarkets();
  // Ctrl+A in the board list: every item.
  void SelectAllBoards();

  int SelectedBoardCount() const;
  bool OkEnabled() const { return SelectedBoardCount() > 0; }
  // `summary` ("Boards selected: %d of %d") with its plural forms for the count, then the
  // count and the number of boards of the whole table.
  QString Summary(const QString& summary) const;
  // Rows the board list needs to show everything: boards, groups and markets that have boards.
  int NeededRows() const;

 private:
  void FillBoards();
  void PreselectBoards();
  void UpdateSelection();
  int MarketNumber(const QString& marketId) const;
  QString MarketCaption(int marketNumber) const;

  std::vector<TBoardMarket> fMarkets;
  std::vector<TBoardRow> fBoards;
  const TBoardGroupManager& fGroups;
  TTexts fTexts;
  std::vector<TBoardMarket> fListed;
  std::vector<bool> fMarketSelected;
  std::vector<TBoardListItem> fItems;
  bool fBoardListEnabled = false;
  QStringList fSelected;
};

// The warning about the workstation key's expiry: due when the key (`privateValidTo`, seconds
// since 1970 UTC; 0: none) has expired or expires in 14 whole days or fewer from `now`.
bool KeyExpiryDue(int64_t privateValidTo, int64_t nowSeconds);

// The warnings of the strip in the order added; each tick shows the next (one stays shown).
class TWarningRotation {
 public:
  // True when this is the first warning: the strip shows and the timer starts.
  bool Add(const QString& text);
  // The text to show now; empty without warnings.
  QString Next();
  int Count() const { return int(fList.size()); }

 private:
  QStringList fList;
  int fNext = 0;
};
