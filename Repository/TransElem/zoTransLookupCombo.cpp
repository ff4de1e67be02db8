#include "Repository/TransElem/zoTransLookupCombo.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QSignalBlocker>

#include <algorithm>

namespace {

// Sets a flag for a scope; the flag's earlier value comes back after it.
class TFlag {
 public:
  explicit TFlag(bool& flag) : fFlag(flag), fOld(flag) { fFlag = true; }
  ~TFlag() { fFlag = fOld; }
  TFlag(const TFlag&) = delete;
  TFlag& operator=(const TFlag&) = delete;

 private:
  bool& fFlag;
  bool fOld;
};

} // namespace

TTransLookupCombo::TTransLookupCombo(TTransControl* parent, const QString& name)
    : TTransComboBox(parent, name), fModel(std::make_unique<TCustomRvsLookupComboModel>()) {
  fModel->SetStyle(lcsDropDownList);
  fModel->AutoDropDown = false;
  fModel->OnChange = [this] { PickChanged(); };
  // The items follow the view: a refresh, an insert, a delete or a record that moved. A
  // record changed in place (a price) leaves the listed texts as they are.
  fItemsLink.OnHandle = [this](TRvsView*, PRvsEvent event) {
    if (event && event->Reason == evRecordUpdate && event->OldRow == event->NewRow)
      return;
    fItemsStale = true;
    SyncItems();
  };
  connect(this, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { ItemChosen(); }); });
}

TTransLookupCombo::~TTransLookupCombo() {
  fModel->OnChange = nullptr;
  fModel->SetDestroying();
  fItemsLink.SetView(nullptr);
  fModel->SetListSource(nullptr);
}

TRvsView* TTransLookupCombo::ListSource() const {
  return fModel->ListSource();
}

void TTransLookupCombo::SetListSource(TRvsView* view) {
  const Variant key = fModel->KeyValue();
  // Fields set on the model itself stay as they are.
  if (!fListFields.isEmpty())
    fModel->SetListFields(PresentFields(view));
  fModel->SetListSource(view);
  if (view && !key.IsNull() && !key.IsEmpty())
    fModel->SetKeyValue(key);
  fItemsStale = true;
  fItemsLink.SetView(view);
  SyncItems();
  NotifyChanged();
}

void TTransLookupCombo::SetKeyField(const QString& value) {
  fModel->SetKeyField(value);
}

void TTransLookupCombo::SetListFields(const QString& value) {
  fListFields = value;
  fModel->SetListFields(PresentFields(fModel->ListSource()));
  fItemsStale = true;
  SyncItems();
  NotifyChanged();
}

QString TTransLookupCombo::PresentFields(TRvsView* view) const {
  if (!view)
    return {};
  QStringList present;
  for (const QString& name : fListFields.split(u';', Qt::SkipEmptyParts)) {
    try {
      view->ViewTable()->Columns()->GetName(name.trimmed());
      present << name.trimmed();
    } catch (const Exception&) {
      // A field the table lacks is not shown.
    }
  }
  return present.join(u';');
}

Variant TTransLookupCombo::KeyValue() const {
  return fModel->CurrentRow() ? fModel->KeyValue() : Variant::Null();
}

void TTransLookupCombo::SetKeyValue(const Variant& value) {
  fModel->SetKeyValue(value);
  SyncItems();
}

Variant TTransLookupCombo::Value() const {
  return fModel->Value();
}

QString TTransLookupCombo::Text() const {
  return fModel->Text();
}

void TTransLookupCombo::SetText(const QString& value) {
  QString text = value;
  if (MaxLength > 0 && text.size() > MaxLength)
    text.truncate(MaxLength);
  if (fModel->Style() == lcsDropDownList) {
    if (!fModel->LocateText(text, false, false))
      fModel->SetKeyValue(Variant::Null());
  } else {
    fModel->SetText(text);
  }
  SyncItems();
  NotifyChanged();
}

TRvsRecord* TTransLookupCombo::CurrentRow() const {
  return fModel->CurrentRow();
}

int TTransLookupCombo::RowIndex() const {
  return fModel->CurrentRow() ? fModel->RowIndex() : -1;
}

int TTransLookupCombo::RowCount() const {
  TRvsView* view = fModel->ListSource();
  return view ? view->Count() : 0;
}

TRvsRecord* TTransLookupCombo::Row(int index) const {
  TRvsView* view = fModel->ListSource();
  return view && index >= 0 && index < view->Count() ? view->Records()->GetItem(index) : nullptr;
}

void TTransLookupCombo::SelectRow(int index) {
  TRvsRecord* row = Row(index);
  SetKeyValue(row ? fModel->RecordKey(row) : Variant::Null());
}

void TTransLookupCombo::PickItem(int index) {
  if (index != RowIndex())
    SelectRow(index);
}

void TTransLookupCombo::Refresh() {
  TRvsView* view = fModel->ListSource();
  if (!view)
    return;
  const Variant key = fModel->KeyValue();
  view->Refresh();
  if (!key.IsNull() && !key.IsEmpty() && VarToStr(fModel->KeyValue()) != VarToStr(key))
    fModel->SetKeyValue(key);
  fItemsStale = true;
  SyncItems();
  NotifyChanged();
}

int TTransLookupCombo::DropDownCount() const {
  return fModel->DropDownCount();
}

void TTransLookupCombo::SetDropDownCount(int value) {
  fModel->SetDropDownCount(value);
}

bool TTransLookupCombo::AutoDropDownCount() const {
  return fModel->AutoDropDownCount();
}

void TTransLookupCombo::FitDropDownCount(int minimum) {
  fModel->SetDropDownCount(std::max(minimum, RowCount()));
  NotifyChanged();
}

void TTransLookupCombo::DropDown() {
  fDropped = true;
  NotifyChanged();
}

void TTransLookupCombo::CloseUp(bool accept) {
  fDropped = false;
  if (OnCloseUp)
    OnCloseUp(accept);
}

void TTransLookupCombo::Exit() {
  if (OnExit)
    OnExit();
}

void TTransLookupCombo::DoubleClick() {
  emit DoubleClicked();
  if (OnDblClick)
    OnDblClick();
}

void TTransLookupCombo::PickChanged() {
  SyncItems();
  {
    // This report is the model's own: the item follows the pick, not the other way round (the
    // pick may be told while the view is still changing).
    const TFlag telling{fTellingPick};
    NotifyValueChanged();
  }
  if (OnChange)
    OnChange();
}

void TTransLookupCombo::SyncItems() {
  if (fSyncing)
    return;
  fSyncing = true;
  struct TEnd {
    bool& Flag;
    ~TEnd() { Flag = false; }
  } end{fSyncing};
  const QStringList oldItems = Items();
  const int oldIndex = ItemIndex();
  {
    // The box's own value reports would read as a change of the pick.
    const QSignalBlocker blocker(this);
    ReadItems();
  }
  if (Items() != oldItems || ItemIndex() != oldIndex)
    NotifyChanged();
}

void TTransLookupCombo::ReadItems() {
  // The texts are read again only when the list changed, not when another record is picked.
  if (fItemsStale) {
    fItemsStale = false;
    QStringList items;
    if (TRvsView* view = fModel->ListSource(); view && fModel->ListReady()) {
      items.reserve(view->Count());
      for (int i = 0; i < view->Count(); ++i)
        items << fModel->RecordText(view->Records()->GetItem(i));
    }
    SetItems(items);
  }
  // The texts of two records may be equal: the item is chosen by position, not by text.
  SetItemIndex(RowIndex());
}

void TTransLookupCombo::ItemChosen() {
  if (fSyncing || fTellingPick || ItemIndex() == RowIndex())
    return;
  SelectRow(ItemIndex());
}

void DetachLookups(TTransControl* frame) {
  frame->ForEachDescendant([frame](TTransControl* control) {
    if (auto* combo = qobject_cast<TTransLookupCombo*>(control)) {
      QObject::disconnect(combo, nullptr, frame, nullptr);
      combo->SetListSource(nullptr);
    }
  });
}

void ReleaseLookups(TTransControl* frame) {
  frame->ForEachDescendant([](TTransControl* control) {
    if (auto* combo = qobject_cast<TTransLookupCombo*>(control)) {
      const QSignalBlocker blocker(combo);
      combo->SetListSource(nullptr);
    }
  });
}
