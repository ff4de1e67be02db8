/*
 * Joins the firm filter to its tool bar through callbacks in both directions. The controls write
 * their state into the filter's fields and then call its handler. The filter answers through
 * OnStateChanged, BindFirms, RefreshList and OnDestroyed, which lead to PullState, SetFirms, a
 * refresh of the list's view and Leave. PullState copies the filter onto the controls without the
 * copy counting as a user's action: blocked signals cover the two buttons, fPushing covers the
 * combo. Filter and bar may go in either order, and the one that goes first cuts the link.
 */
#include "Core/MainForm/zoFirmFilterBar.h"

#include "Core/MainForm/zoFirmFilter.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

const QString kFirmId = QStringLiteral("FIRMID");

// `place`: the button's entry on the tool bar, which shows or hides it.
void Show(QToolButton* button, QAction* place, const TFirmFilterButton& state) {
  // Without the blocker setChecked would emit toggled, and the handler would run ApplyClick or
  // LowerLevelClick as if the user had pressed the button.
  const QSignalBlocker blocker(button);
  place->setVisible(state.Visible);
  button->setEnabled(state.Enabled);
  button->setChecked(state.Down);
}

// The bar's texts of the current language: the base window's section of the packs.
QString BarText(QStringView ident, const QString& english) {
  return Translator().Translate(u"BaseMain", ident, english);
}

} // namespace

TFirmFilterBar::TFirmFilterBar(TMainFirmFilter& filter, const QString& caption, QWidget* parent)
    : QToolBar(caption, parent), fFilter(&filter),
      fCaption(new QLabel(BarText(u"lbFirmFilter.Caption", QStringLiteral("Firm:")))),
      fApply(new QToolButton), fCombo(new TRvsLookupCombo), fLowerLevel(new QToolButton) {
  setObjectName(QStringLiteral("FirmFilterToolbar"));
  fApply->setObjectName(QStringLiteral("FirmApply"));
  fApply->setText(BarText(u"FirmApply.Caption", QStringLiteral("Apply")));
  fApply->setToolTip(BarText(u"FirmApply.Hint", QStringLiteral("Apply/clear firm filter")));
  fApply->setCheckable(true);
  fCombo->setObjectName(QStringLiteral("lcFirmFilter"));
  fCombo->setPlaceholderText(BarText(u"lcFirmFilter.Prompt", QStringLiteral("< not selected >")));
  fCombo->setMinimumWidth(140);
  fCombo->Model().SetStyle(lcsDropDownList);
  fCombo->Model().SetSortable(true);
  fCombo->Model().SetKeyField(kFirmId);
  fLowerLevel->setObjectName(QStringLiteral("FirmLowerLevel"));
  fLowerLevel->setText(BarText(u"FirmLowerLevel.Caption", QStringLiteral("Lower Level")));
  fLowerLevel->setToolTip(
      BarText(u"FirmLowerLevel.Hint",
              QStringLiteral(
                  "Show/hide lower level firms (for which the selected one is a clearing firm)")));
  fLowerLevel->setCheckable(true);
  addWidget(fCaption);
  fApplyPlace = addWidget(fApply);
  addWidget(fCombo);
  fLowerLevelPlace = addWidget(fLowerLevel);

  fCombo->installEventFilter(this);
  fCombo->Model().OnChange = [this] { ComboChanged(); };
  fCombo->Model().OnDropDown = [this] {
    if (fFilter)
      fFilter->DropDown();
  };
  fCombo->Model().OnCloseUp = [this](bool) {
    if (fFilter)
      fFilter->CloseUp();
  };
  connect(fApply, &QToolButton::toggled, this, [this](bool down) {
    if (!fFilter)
      return;
    // Down is stored before the call, so the filter's handler finds the button's new position
    // already in place.
    fFilter->Apply.Down = down;
    fFilter->ApplyClick();
  });
  connect(fLowerLevel, &QToolButton::toggled, this, [this](bool down) {
    if (!fFilter)
      return;
    fFilter->LowerLevel.Down = down;
    fFilter->LowerLevelClick();
  });
  fFilter->OnStateChanged = [this] { PullState(); };
  fFilter->BindFirms = [this](TRvsTable* firms) { SetFirms(firms); };
  // Returns how many rows the accept rule lets through after the refresh, or 0 while the combo has
  // no list.
  fFilter->RefreshList = [this] {
    TRvsView* view = fCombo->ListSource();
    if (!view)
      return 0;
    // The rows the filter accepts may have changed (the profile's firm list, lower-level firms).
    view->Refresh();
    return view->Count();
  };
  fFilter->OnDestroyed = [this] { Leave(); };
  PullState();
}

// The callbacks set in the constructor hold a bare `this`. They are cleared on the filter, which
// may outlive the bar, and on the combo, which is a child and is deleted by the base class after
// this body has run.
TFirmFilterBar::~TFirmFilterBar() {
  if (fFilter) {
    fFilter->OnStateChanged = nullptr;
    fFilter->BindFirms = nullptr;
    fFilter->RefreshList = nullptr;
    fFilter->OnDestroyed = nullptr;
  }
  fCombo->Model().OnChange = nullptr;
  fCombo->Model().OnDropDown = nullptr;
  fCombo->Model().OnCloseUp = nullptr;
}

// fFilter is cleared first: if dropping the list makes the combo report a change, ComboChanged
// then returns at once and does not touch the dying filter.
void TFirmFilterBar::Leave() {
  fFilter = nullptr;
  SetFirms(nullptr);
}

void TFirmFilterBar::SetFirms(TRvsTable* firms) {
  if (!firms) {
    fCombo->SetListSource(nullptr);
    fFirms = nullptr;
    fView = nullptr;
    return;
  }
  // The filter's ListOrder wins; with no filter or an empty order the rows are sorted by FIRMID.
  const QString order = fFilter && !fFilter->ListOrder.isEmpty() ? fFilter->ListOrder : kFirmId;
  // The filter's accept rule is asked through the bar and its filter, either of which may go
  // before the view (which belongs to the table).
  auto accept = [bar = QPointer<TFirmFilterBar>(this)](TRvsView*, TRvsRecord* row, bool& accepted) {
    // With the bar or its filter gone, or with no AcceptFirm set, every row is accepted.
    const TMainFirmFilter* filter = bar ? bar->fFilter : nullptr;
    accepted = !filter || !filter->AcceptFirm || filter->AcceptFirm(row);
  };
  // A view is selected only for a table other than the current one. The same table given again
  // keeps its view, which is sorted anew only if the order differs, so repeated calls do not pile
  // up views.
  if (firms != fFirms) {
    fFirms = firms;
    fView = firms->Select(order, QString(), accept);
  } else if (fView->OrderBy() != order) {
    fView->SetOrderBy(order);
  }
  // Both the identifier and the name when the table has names.
  QString fields = fFilter ? fFilter->ListFields : QString();
  if (fields.isEmpty())
    fields = firms->Columns()->FindColumn(QStringLiteral("FIRMNAME"))
                 ? QStringLiteral("FIRMID;FIRMNAME")
                 : kFirmId;
  fCombo->SetListSource(fView);
  fCombo->Model().SetListFields(fields);
  fCombo->Model().SetListIndex(0);
  // The new list may show another key than the filter holds, so the state is pulled again once
  // source and fields are set.
  PullState();
}

// Copies the combo's row into the filter's Combo fields and then lets the filter act on it. The
// fields are filled during a push too; only the call to the filter's handler is left out.
void TFirmFilterBar::ComboChanged() {
  if (!fFilter)
    return;
  TRvsRecord* row = fCombo->Model().CurrentRow();
  // The key needs a current row, while the text is copied regardless. Text that matches no firm
  // therefore leaves ComboKey empty, ComboHasRow false and ComboText filled.
  fFilter->ComboKey = row ? VarToStr(fCombo->KeyValue()).trimmed() : QString();
  fFilter->ComboText = fCombo->Model().Text();
  fFilter->ComboHasRow = row != nullptr;
  // -1 stays when there is no row, no TYPE column, or a null in it.
  fFilter->ComboFirmType = -1;
  if (row && row->Table())
    if (TRvsColumn* type = row->Table()->Columns()->FindColumn(QStringLiteral("TYPE"));
        type && !row->GetIsNullC(type))
      try {
        fFilter->ComboFirmType = row->GetDataC(type).AsInteger();
      } catch (const std::exception&) {
        fFilter->ComboFirmType = -1; // a type that is no number owns no positions
      }
  // The combo following the filter's firm is no choice of the user's.
  if (fPushing) {
    // PullState shows the Apply button after its push, so a value set here during the push is on
    // the button when PullState ends.
    fFilter->Apply.Enabled = fFilter->Enabled() || fFilter->ComboHasRow;
    return;
  }
  fFilter->ComboChanged();
}

void TFirmFilterBar::PullState() {
  if (!fFilter) {
    for (QWidget* control : {static_cast<QWidget*>(fApply), static_cast<QWidget*>(fCombo),
                             static_cast<QWidget*>(fLowerLevel)})
      control->setEnabled(false);
    return;
  }
  const TMainFirmFilter& filter = *fFilter;
  fCombo->setEnabled(true);
  // The combo is written only while the filter reorders firms or when its key is empty; otherwise
  // the combo's present choice stands.
  if (filter.FirmReordering || filter.ComboKey.isEmpty()) {
    // Both sides are compared as trimmed text, with no row counting as empty. A key "12 " in the
    // table thus equals "12" in the filter and causes no push.
    const QString shown =
        fCombo->Model().CurrentRow() ? VarToStr(fCombo->KeyValue()).trimmed() : QString();
    if (shown != filter.ComboKey) {
      fPushing = true;
      // An empty key goes in as Null, meaning no firm, and not as a search for a firm whose
      // identifier is an empty string.
      fCombo->SetKeyValue(filter.ComboKey.isEmpty() ? Variant::Null() : Variant(filter.ComboKey));
      fPushing = false;
    }
  }
  fCombo->Model().ChangeDelay = filter.ComboChangeDelay;
  fCombo->Model().SetDropDownCount(filter.DropDownCount);
  QPalette palette = fCombo->palette();
  palette.setColor(QPalette::Text, QColor::fromRgba(filter.ComboTextColor));
  fCombo->setPalette(palette);
  Show(fApply, fApplyPlace, filter.Apply);
  Show(fLowerLevel, fLowerLevelPlace, filter.LowerLevel);
}

bool TFirmFilterBar::eventFilter(QObject* watched, QEvent* event) {
  // A double click on the combo opens the filter's firm list. Returning true keeps the click from
  // the combo, which would otherwise handle it as well.
  if (watched == fCombo && event->type() == QEvent::MouseButtonDblClick && fFilter) {
    fFilter->FirmFilterList();
    return true;
  }
  return QToolBar::eventFilter(watched, event);
}
