/*
 * Keeps the firm filter as one parameter and derives the tool bar's state from it. The command,
 * the toggle and the combo change the parameter; its change handler then recomputes the buttons,
 * the colour and the combo's key and calls the window's callbacks. Because showing a firm in the
 * combo can bring back a combo change, FirmReordering marks such moments and ComboChanged ignores
 * them. Beside the parameter stand the sorted list of lower-level firms, which limits the firms
 * accepted, and the rule for when firm positions are allowed.
 */
#include "Core/MainForm/zoFirmFilter.h"

#include "Base/zoLists.h"
#include "Core/ValueSets/zoBaseMainFormValueSets.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <algorithm>
#include <utility>

namespace {

bool ShowsFirms(const QString& activeCode) {
  return activeCode.compare(u"Firms", Qt::CaseInsensitive) == 0 ||
         activeCode.compare(u"RiskFirms", Qt::CaseInsensitive) == 0;
}

} // namespace

TFirmLookupFields FirmLookupFields(bool namesInsteadOfIds, bool shortFirmId,
                                   const TRvsTable* firms) {
  auto has = [firms](const QString& field) {
    return !firms || firms->Columns()->FindColumn(field) != nullptr;
  };
  const QString name = QStringLiteral("FIRMNAME");
  // The short code stands in for the identifier only where the table has it.
  const QString id = shortFirmId && has(QStringLiteral("FIRMCODE")) ? QStringLiteral("FIRMCODE")
                                                                    : QStringLiteral("FIRMID");
  TFirmLookupFields fields;
  QStringList list;
  if (has(name))
    list << name;
  // With both fields present the list is "FIRMNAME;FIRMID" for names first, else
  // "FIRMID;FIRMNAME".
  if (namesInsteadOfIds)
    list.append(id);
  else
    list.prepend(id);
  fields.List = list.join(u';');
  fields.Order = namesInsteadOfIds && has(name) ? name : id;
  return fields;
}

bool FirmTypeMatches(const QString& activeCode, int selectedCount, int selectedFirmType) {
  return ShowsFirms(activeCode) && selectedCount == 1 && selectedFirmType >= 0 &&
         FirmOwnsPositions(selectedFirmType);
}

TMainFirmFilter::TMainFirmFilter(bool lowerLevelShown, QString caption)
    : fParams(std::make_unique<TRvsParams>()), fCaption(std::move(caption)) {
  fParam = fParams->Add(QStringLiteral("FIRMID"), Variant::Null());
  fParam->SetEnabled(false);
  // The handler is attached after the first SetEnabled, so building the filter does not run
  // ParamChanged.
  fParam->OnChange = [this](TRvsParam*) { ParamChanged(); };
  LowerLevel.Visible = lowerLevelShown;
}

TMainFirmFilter::~TMainFirmFilter() {
  fParam->OnChange = nullptr;
  if (OnDestroyed)
    OnDestroyed();
}

bool TMainFirmFilter::Enabled() const {
  return fParam->Enabled();
}

QString TMainFirmFilter::Firm() const {
  return fParam->Value().IsNull() ? QString() : VarToStr(fParam->Value());
}

void TMainFirmFilter::Changed() const {
  if (OnStateChanged)
    OnStateChanged();
}

void TMainFirmFilter::SetFilter(bool enabled, const QString& firm) {
  const TRvsParamFreeze freeze(fParam);
  // An empty firm is stored as null, which Firm reads back as an empty text.
  fParam->SetValue(firm.isEmpty() ? Variant::Null() : Variant(firm));
  fParam->SetEnabled(enabled);
}

void TMainFirmFilter::ParamChanged() {
  const bool enabled = Enabled();
  Apply.Down = enabled;
  Apply.Enabled = enabled || ComboHasRow;
  // Lower-level firms are those the filtered firm clears for: nothing to show without one.
  LowerLevel.Enabled = LowerLevel.Visible && enabled;
  ComboTextColor = enabled ? kEnabledTextColor : kDisabledTextColor;
  // The combo shows the filtered firm; its change report of that is the window's own.
  const QString firm = Firm();
  // An empty firm leaves ComboKey as it was. For a new one the flag is up during Changed, since
  // the ComboChanged it may cause would otherwise write the combo's row state into the filter and
  // could switch on a filter just set off.
  if (!firm.isEmpty() && firm != ComboKey) {
    ComboKey = firm;
    FirmReordering = true;
    Changed();
    FirmReordering = false;
  } else {
    Changed();
  }
  if (OnFilterChanged)
    OnFilterChanged();
}

TFilterByFirmState TMainFirmFilter::Update(bool browserHasFirm, bool currentAccepted) const {
  TFilterByFirmState state;
  const TEnabledStringList* list = ProfileFirms ? ProfileFirms() : nullptr;
  state.ListChecked = list && list->Enabled();
  // A filter that is on keeps the command enabled whatever the current record is, so that it can
  // be switched off.
  state.Enabled = Enabled() || (browserHasFirm && currentAccepted);
  state.Checked = Apply.Down;
  state.Caption = FilterByFirmCaption(fCaption, Enabled(), ComboText);
  return state;
}

void TMainFirmFilter::FilterByFirm(bool hasFirm, const QString& recordFirm) {
  const TFirmFilterChange change = ::FilterByFirm(Enabled(), Firm(), hasFirm, recordFirm);
  if (!change.Enabled) {
    // The value stays, so Firm still gives the last firm and the toggle can switch it on again.
    fParam->SetEnabled(false);
    return;
  }
  TEnabledStringList* list = ProfileFirms ? ProfileFirms() : nullptr;
  // The firm joins the list before the filter is set, so the combo's list has been refreshed by
  // the time it is to show that firm.
  if (list && list->Enabled() && list->IndexOf(change.Firm) < 0) {
    list->Add(change.Firm);
    RefreshFirmList();
  }
  SetFilter(true, change.Firm);
}

void TMainFirmFilter::ApplyClick() {
  // A filter without a firm would let every firm through under the filter's name.
  fParam->SetEnabled(Apply.Down && !Firm().isEmpty());
  // A toggle that changed nothing (no firm to apply) shows the filter's state again.
  if (Apply.Down != Enabled()) {
    Apply.Down = Enabled();
    Changed();
  }
}

void TMainFirmFilter::ComboChanged() {
  if (FirmReordering)
    return;
  SetFilter(ComboHasRow, ComboKey);
}

void TMainFirmFilter::DropDown() {
  ComboTextColor = kEnabledTextColor;
  ComboChangeDelay = kDroppedChangeDelayMs;
  Changed();
}

void TMainFirmFilter::CloseUp() {
  ComboTextColor = Enabled() ? kEnabledTextColor : kDisabledTextColor;
  ComboChangeDelay = kClosedChangeDelayMs;
  Changed();
}

void TMainFirmFilter::FirmFilterList() {
  if (ShowFirmFilterDialog && ShowFirmFilterDialog())
    RefreshFirmList();
}

void TMainFirmFilter::RefreshFirmList() {
  const int rows = RefreshList ? RefreshList() : 0;
  DropDownCount = FirmDropDownCount(rows);
  Changed();
}

void TMainFirmFilter::LowerLevelClick() {
  fLowerLevelView = LowerLevel.Down;
  fFirmFilterParams =
      fLowerLevelView ? QStringLiteral("FIRMID;CLEARINGFIRMID") : QStringLiteral("FIRMID");
  Changed();
  // Called last, so the handler already sees the new view and parameter fields.
  if (OnLowerLevelChanged)
    OnLowerLevelChanged();
}

void TMainFirmFilter::LowerLevelFirmsLoaded(bool succeeded, bool administrator,
                                            bool clearingFirmFilter, const QString& ownFirm,
                                            const QStringList& firms) {
  // A load that does not count leaves the earlier list and filter as they are.
  if (!succeeded || administrator || !clearingFirmFilter)
    return;
  fLowerLevelFirms.clear();
  auto add = [this](const QString& firm) {
    // Inserting at the lower bound keeps the list sorted, as the binary search of
    // AcceptedByLowerLevel needs, and drops repeats: own firm "B" with "C", "A", "B" gives "A",
    // "B", "C".
    const auto at = std::lower_bound(fLowerLevelFirms.begin(), fLowerLevelFirms.end(), firm);
    if (at == fLowerLevelFirms.end() || *at != firm)
      fLowerLevelFirms.insert(at, firm);
  };
  add(ownFirm);
  for (const QString& firm : firms)
    add(firm);
  RefreshFirmList();
  FirmReordering = true;
  SetFilter(false, ownFirm);
  FirmReordering = false;
}

bool TMainFirmFilter::AcceptedByLowerLevel(const QString& firm) const {
  return fLowerLevelFirms.isEmpty() ||
         std::binary_search(fLowerLevelFirms.begin(), fLowerLevelFirms.end(), firm);
}

bool TMainFirmFilter::PositionsAllowed(const QString& activeCode, int selectedCount,
                                       int selectedFirmType) const {
  // In a firms window the selected row decides alone, so a filter set to an owning firm does not
  // help there. A ComboFirmType of -1 means no type and is turned away before its bits are looked
  // at.
  if (!ShowsFirms(activeCode) && Enabled() && ComboHasRow && ComboFirmType >= 0 &&
      FirmOwnsPositions(ComboFirmType))
    return true;
  return FirmTypeMatches(activeCode, selectedCount, selectedFirmType);
}

void TMainFirmFilter::Reset() {
  fLowerLevelFirms.clear();
  fLowerLevelView = false;
  fFirmFilterParams = QStringLiteral("FIRMID");
  LowerLevel.Down = false;
  // The combo fields are cleared before the filter is set, since ParamChanged reads ComboHasRow
  // for the toggle.
  ComboKey.clear();
  ComboText.clear();
  ComboHasRow = false;
  ComboFirmType = -1;
  FirmReordering = true;
  SetFilter(false, QString());
  FirmReordering = false;
  // An unchanged parameter sends no change: the bar is shown the reset either way.
  Apply.Down = false;
  Apply.Enabled = false;
  LowerLevel.Enabled = false;
  Changed();
}
