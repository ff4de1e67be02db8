#include "Repository/TransElem/zoTransLookupCombo.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsLookupModel.h"

TTransLookupCombo::TTransLookupCombo(TTransControl* parent, const QString& name)
    : TTransComboBox(parent, name), fModel(std::make_unique<TCustomRvsLookupComboModel>()) {
  fModel->SetStyle(lcsDropDownList);
  fModel->AutoDropDown = false;
  fModel->OnChange = [this] {
    SyncItems();
    if (OnChange)
      OnChange();
  };
  // The items follow the view: a refresh, an insert, a delete or a record that moved. A
  // record changed in place (a price) leaves the listed texts as they are.
  fItemsLink.OnHandle = [this](TRvsView*, PRvsEvent event) {
    if (event && event->Reason == evRecordUpdate && event->OldRow == event->NewRow)
      return;
    SyncItems();
  };
  connect(this, &TTransControl::ValueChanged, this,
          [this] { TdlgBaseTransaction::Guarded([this] { ItemChosen(); }); });
}

TTransLookupCombo::~TTransLookupCombo() {
  fModel->SetDestroying();
  fItemsLink.SetView(nullptr);
  fModel->SetListSource(nullptr);
}

TRvsView* TTransLookupCombo::ListSource() const {
  return fModel->ListSource();
}

void TTransLookupCombo::SetListSource(TRvsView* view) {
  fModel->SetListFields(PresentFields(view));
  fModel->SetListSource(view);
  fItemsLink.SetView(view);
  SyncItems();
}

void TTransLookupCombo::SetKeyField(const QString& value) {
  fModel->SetKeyField(value);
}

void TTransLookupCombo::SetListFields(const QString& value) {
  fListFields = value;
  fModel->SetListFields(PresentFields(fModel->ListSource()));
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

int TTransLookupCombo::DropDownCount() const {
  return fModel->DropDownCount();
}

void TTransLookupCombo::SetDropDownCount(int value) {
  fModel->SetDropDownCount(value);
}

bool TTransLookupCombo::AutoDropDownCount() const {
  return fModel->AutoDropDownCount();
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
  if (OnDblClick)
    OnDblClick();
}

void TTransLookupCombo::SyncItems() {
  if (fSyncing)
    return;
  fSyncing = true;
  struct TEnd {
    bool& Flag;
    ~TEnd() { Flag = false; }
  } end{fSyncing};
  QStringList items;
  if (TRvsView* view = fModel->ListSource(); view && fModel->ListReady()) {
    items.reserve(view->Count());
    for (int i = 0; i < view->Count(); ++i)
      items << fModel->RecordText(view->Records()->GetItem(i));
  }
  // The texts of two records may be equal: the item is chosen by position, not by text.
  SetItems(items);
  SetItemIndex(RowIndex());
}

void TTransLookupCombo::ItemChosen() {
  if (fSyncing || ItemIndex() == RowIndex())
    return;
  SelectRow(ItemIndex());
}
