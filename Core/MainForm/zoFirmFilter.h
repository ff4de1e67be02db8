#pragma once
// The main window's firm filter: one parameter "FIRMID" whose Enabled flag switches the
// filter and whose value is the chosen firm. Table actions whose parameters hold the macro
// "%FIRMID" take the firm from it while it is on, so the firm windows open for that firm.
//
// TMainFirmFilter holds the filter and the state of its tool bar (the toggle FirmApply, the
// lookup combo lcFirmFilter over the session's "FIRMS", the toggle FirmLowerLevel) without
// widgets, and the handlers of the FilterByFirm command and of the bar's controls. The
// window layer mirrors the state on the bar and reports the combo's changes into it. The
// firms a clearing firm's user may filter by (its own and those it clears for) are the
// lower-level firms; an empty list restricts nothing. GUI thread only.

#include "Platform/Rtl/Variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class TEnabledStringList;
class TRvsParam;
class TRvsParams;
class TRvsRecord;
class TRvsTable;

// The firm combo's lookup over "FIRMS": the key (the filter's value), the fields each row
// shows and the order of the rows.
struct TFirmLookupFields {
  QString Key = QStringLiteral("FIRMID");
  QString List;
  QString Order;
};

// The lookup by the profile's display options: names first with `namesInsteadOfIds`, the
// short firm code in place of the identifier with `shortFirmId`. Fields `firms` lacks are
// left out (null: none are); the key and the order fall back to "FIRMID".
TFirmLookupFields FirmLookupFields(bool namesInsteadOfIds, bool shortFirmId,
                                   const TRvsTable* firms);

// A toggle of the firm-filter tool bar.
struct TFirmFilterButton {
  bool Visible = true;
  bool Enabled = false;
  bool Down = false;
};

// What the FilterByFirm and FirmFilterList actions show.
struct TFilterByFirmState {
  bool Enabled = false;
  bool Checked = false;
  QString Caption;
  // FirmFilterList is checked while the profile's firm list is in use.
  bool ListChecked = false;
};

// The firms window (of the trading or the clearing system) with exactly one record selected,
// a firm whose "TYPE" has a bit of the firm types that own positions (-1: no type).
bool FirmTypeMatches(const QString& activeCode, int selectedCount, int selectedFirmType);

class TMainFirmFilter {
 public:
  static constexpr uint32_t kEnabledTextColor = 0xFF000000u;
  static constexpr uint32_t kDisabledTextColor = 0xFF808080u;
  static constexpr unsigned kClosedChangeDelayMs = 1500;
  static constexpr unsigned kDroppedChangeDelayMs = 3000;

  // `lowerLevelShown`: the lower-level toggle is offered (the clearing firm filter);
  // `caption`: FilterByFirm's caption without a firm.
  explicit TMainFirmFilter(bool lowerLevelShown = false,
                           QString caption = QStringLiteral("Apply &Firm Filter"));
  ~TMainFirmFilter();
  TMainFirmFilter(const TMainFirmFilter&) = delete;
  TMainFirmFilter& operator=(const TMainFirmFilter&) = delete;

  void SetCaption(QString caption) { fCaption = std::move(caption); }

  // The parameter "FIRMID"; never null.
  TRvsParam* Param() const { return fParam; }
  bool Enabled() const;
  // The filtered firm as text (also while the filter is off).
  QString Firm() const;

  // ---- The combo as the window layer reports it: the chosen firm ("FIRMID" of its current
  // row), the text it shows, and that row's firm "TYPE" (-1 without a row).
  QString ComboKey;
  QString ComboText;
  bool ComboHasRow = false;
  int ComboFirmType = -1;
  // ---- What the window layer shows.
  uint32_t ComboTextColor = kDisabledTextColor;
  unsigned ComboChangeDelay = kClosedChangeDelayMs;
  int DropDownCount = 8;
  TFirmFilterButton Apply;
  TFirmFilterButton LowerLevel;
  // Set while the window changes the filter itself, so that the combo's change event it
  // causes is not taken for the user's choice.
  bool FirmReordering = false;

  // The window layer shows the state after every change of it (also the combo's firm).
  std::function<void()> OnStateChanged;
  // The filter's value or Enabled flag changed (the main window's FirmFilterChanged).
  std::function<void()> OnFilterChanged;
  // The lower-level view was switched (the main window's UpdateBankAccFilter).
  std::function<void()> OnLowerLevelChanged;
  // Refreshes the combo's list view; returns its row count.
  std::function<int()> RefreshList;
  // The firm-filter dialog with the current market; true on OK.
  std::function<bool()> ShowFirmFilterDialog;
  // The session's "FIRMS" for the combo's list, or null when the session's tables go.
  std::function<void(TRvsTable* firms)> BindFirms;
  // The filter goes (with its main window).
  std::function<void()> OnDestroyed;
  // The profile's firm list (null: none).
  std::function<TEnabledStringList*()> ProfileFirms;
  // Whether a firm row of the combo's list may be chosen (null: every row).
  std::function<bool(TRvsRecord* firm)> AcceptFirm;
  // The combo's list fields and order over "FIRMS" (its key is always "FIRMID"); set before
  // BindFirms. Empty: the firm and its name, by firm.
  QString ListFields;
  QString ListOrder;

  // FilterByFirmUpdate. `browserHasFirm`: the active browser's view has a "FIRMID" column;
  // `currentAccepted`: it has a current record and FirmAcceptedForFilter accepts it.
  TFilterByFirmState Update(bool browserHasFirm, bool currentAccepted) const;
  // FilterByFirmExecute: `hasFirm` false without an active browser, a current record or a
  // "FIRMID" column; `recordFirm` the current record's "FIRMID". The same firm again
  // switches the filter off; another firm switches it on for that firm (and joins the
  // profile's firm list while that list is in use).
  void FilterByFirm(bool hasFirm, const QString& recordFirm);
  // FirmApplyClick: the filter follows the toggle.
  void ApplyClick();
  // lcFirmFilterChange: unless the window is reordering, the filter takes the combo's firm
  // and is on exactly while the combo has a row.
  void ComboChanged();
  // lcFirmFilterDropDown, lcFirmFilterCloseUp.
  void DropDown();
  void CloseUp();
  // lcFirmFilterDblClick and FirmFilterListExecute: the dialog, and on OK the list again.
  void FirmFilterList();
  // RefreshFirmFilterList: the combo's list again; the drop-down shows every firm, and never
  // fewer than eight rows.
  void RefreshFirmList();

  // FirmLowerLevelClick: the view follows the toggle. The detail windows' parameter fields
  // are "FIRMID;CLEARINGFIRMID" with the lower-level firms, else "FIRMID".
  void LowerLevelClick();
  bool LowerLevelView() const { return fLowerLevelView; }
  const QString& FirmFilterParams() const { return fFirmFilterParams; }

  // The lower-level firms (sorted, case-sensitive).
  const QStringList& LowerLevelFirms() const { return fLowerLevelFirms; }
  // The load of the own firm's cleared firms finished: with `succeeded`, for a user who is
  // no administrator and a window with the clearing firm filter, the list becomes the own
  // firm and the loaded ones, and the filter is reset to the own firm, off.
  void LowerLevelFirmsLoaded(bool succeeded, bool administrator, bool clearingFirmFilter,
                             const QString& ownFirm, const QStringList& firms);
  // The base's FirmAcceptedForFilter: any firm while the list is empty, else a firm of it.
  bool AcceptedByLowerLevel(const QString& firm) const;

  // The base's rule of the firm position windows: outside a firms window the filter on with
  // a combo firm that owns positions; else FirmTypeMatches.
  bool PositionsAllowed(const QString& activeCode, int selectedCount, int selectedFirmType) const;

  // A session's tables are in (and a session closed): no firm, the filter off, no
  // lower-level firms, the lower-level view off.
  void Reset();

 private:
  void ParamChanged();
  void Changed() const;
  void SetFilter(bool enabled, const QString& firm);

  std::unique_ptr<TRvsParams> fParams;
  TRvsParam* fParam = nullptr;
  QString fCaption;
  QStringList fLowerLevelFirms;
  bool fLowerLevelView = false;
  QString fFirmFilterParams = QStringLiteral("FIRMID");
};
