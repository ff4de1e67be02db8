#pragma once
// The setup dialog's rules without widgets: the conversions between stored options and the
// controls that show them, the access rules of the user-profile options, the moves of the
// title constants, and TEventList, the editable copies of the profile's visible signal
// events.

#include "Base/zoSettings.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The track bar of blending (10 .. 40) and the stored blending value (0 .. 255).
int BlendingToPosition(int32_t blendingValue);
int32_t PositionToBlending(int position);
// The percent label beside the track bar: "<n> %".
QString BlendingPercentText(int position);

// The refresh rate edit: a value above 0 and below 0.2 becomes 0.2 and one above 60 becomes
// 60 while typing; on leaving, also a value of 0 or below becomes 0.2, and a text that is no
// number becomes 1.0. Nullopt: leave the text as it is.
std::optional<double> RefreshWhileTyping(const QString& text);
double RefreshOnLeave(const QString& text);
// The highlight edit (whole seconds): a negative value becomes 0 while typing; a text that is
// no number becomes 0 on leaving.
std::optional<int> LifeTimeWhileTyping(const QString& text);
int LifeTimeOnLeave(const QString& text);

// Who may change what on the Actions and Tables pages.
struct TSetupAccessFacts {
  bool ShowUserOptions = false;
  bool TransactionsAllowed = false; // role group "TransactionsAllowed"
  bool AdminMightTrade = false;
  bool IsAdministrator = false;
  bool ClassicTableMenu = false; // role group "ClassicTableMenu"
};
struct TSetupAccess {
  bool SyncTrans = false;
  bool ConfirmTrans = false;
  // BestSumAsQuantity, GrayPlusChangesPrice, SpaceTogglesBuySell, ThousandSeparators.
  bool EntryOptions = false;
  bool ClassicMenu = true;
};
TSetupAccess SetupAccess(const TSetupAccessFacts& facts);

// The language rows the dialog offers: the translator's languages found in `supported`
// (a substring test, as the list is one text).
QStringList OfferedLanguages(const QStringList& languages, const QString& supported);
inline const QString kSupportedLanguages = QStringLiteral("English,Russian");

// Moves the selected constants (rows, ascending) to `target` as one block, keeping their
// order; returns the rows they hold afterwards.
std::vector<int> MoveTitleConstants(TAppTitleConstants& constants, const std::vector<int>& selected,
                                    int target);
// The targets of Up and Down for a selection (rows, ascending, not empty).
inline int TitleConstUpTarget(const std::vector<int>& selected) {
  return selected.front() - 1;
}
inline int TitleConstDownTarget(const std::vector<int>& selected) {
  return selected.back() + 2;
}
// Whether Up and Down are enabled for a selection among `count` rows.
bool TitleConstUpEnabled(const std::vector<int>& selected);
bool TitleConstDownEnabled(const std::vector<int>& selected, int count);

// Copies of the profile's visible signal events, each beside the event it came from.
class TEventList {
 public:
  TEventList() = default;
  ~TEventList() = default;
  TEventList(const TEventList&) = delete;
  TEventList& operator=(const TEventList&) = delete;

  void Clear();
  // Appends a copy of `event` (the name is not used).
  void Add(const QString& name, TSignalItemSettings* event);
  // The visible events of `events`, in list order.
  void Load(TSignalItemList& events);
  // Every copy back onto its event.
  void Save();
  int Count() const { return int(fEvents.size()); }
  TSignalItemSettings* GetEvent(int index) const { return fEvents.at(std::size_t(index)).get(); }

 private:
  std::vector<std::unique_ptr<TSignalItemSettings>> fEvents;
  std::vector<TSignalItemSettings*> fOriginEvents;
};
