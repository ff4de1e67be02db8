/*
 * Keeps one reference-counted observer attached to the securities table while the frame has a
 * record and is visible. Setting the record, swapping the table and the show and hide events all
 * end in UpdateSubscription, which compares that wanted state with fObserver and then attaches or
 * detaches. The table itself is looked up on first need.
 */
#include "Core/Browse/zoBaseBrowseInfoFrame.h"

#include "Core/Session/zoUlso.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QHideEvent>
#include <QShowEvent>

// Hands the table's record events to the frame; the frame drops it before it goes, and the
// table's end (as a sexton) makes it forget the table.
class TfrBaseBrowseInfo::TObserver : public IRvsObserver, public IRvsSexton {
 public:
  explicit TObserver(TfrBaseBrowseInfo* owner) : fOwner(owner) {}
  void RecordEvent(TRvsTable* table, const TNotification& event) override {
    if (fOwner != nullptr)
      fOwner->SecurityChanged(table, event);
  }
  void TableDestroying(TRvsTable* table) override {
    (void)table;
    if (fOwner != nullptr)
      fOwner->fSecTable = nullptr;
  }
  TfrBaseBrowseInfo* fOwner;
};

TfrBaseBrowseInfo::TfrBaseBrowseInfo(QWidget* parent) : TfrBase(parent) {}

TfrBaseBrowseInfo::~TfrBaseBrowseInfo() {
  // Dropping the record makes the subscription unwanted, which detaches the observer before the
  // frame's memory goes.
  SetSecurity(nullptr);
}

void TfrBaseBrowseInfo::SetSecurity(TRvsRecord* value) {
  if (value == fSecurity)
    return;
  fSecurity = value;
  UpdateSubscription();
}

TRvsTable* TfrBaseBrowseInfo::SecTable() {
  // The lookup is tried once: a null result stays until SetSecTable supplies a table.
  if (fSecTable == nullptr && !fSecTableLooked) {
    fSecTableLooked = true;
    if (TUlsoManager* ulso = TUlsoManager::Instance())
      fSecTable = ulso->FindRvsTable(QStringLiteral("SECURITIES"));
  }
  return fSecTable;
}

void TfrBaseBrowseInfo::SetSecTable(TRvsTable* table) {
  if (Watching()) {
    // Leave the old table, keeping the record shown.
    TRvsRecord* shown = fSecurity;
    fSecurity = nullptr;
    // Must run while fSecTable still names the old table, since the observer is removed from that
    // one.
    UpdateSubscription();
    fSecurity = shown;
  }
  fSecTable = table;
  fSecTableLooked = true;
  UpdateSubscription();
}

void TfrBaseBrowseInfo::UpdateSubscription() {
  const bool wanted = fSecurity != nullptr && isVisible();
  if (wanted && fObserver == nullptr) {
    TRvsTable* table = SecTable();
    if (table == nullptr)
      return;
    fObserver = new TObserver(this);
    fObserver->AddRef();
    table->AppendObserver(InterfacePtr<IRvsObserver>(fObserver));
    table->AppendSexton(InterfacePtr<IRvsSexton>(fObserver));
  } else if (!wanted && fObserver != nullptr) {
    // Null here means the table went first (TableDestroying cleared it), so there is nothing to
    // unregister from.
    if (fSecTable != nullptr) {
      fSecTable->RemoveObserver(InterfacePtr<IRvsObserver>(fObserver));
      fSecTable->RemoveSexton(InterfacePtr<IRvsSexton>(fObserver));
    }
    // Another holder of a reference may keep the observer alive past Release; with a null owner
    // its callbacks do nothing.
    fObserver->fOwner = nullptr;
    fObserver->Release();
    fObserver = nullptr;
  }
}

void TfrBaseBrowseInfo::showEvent(QShowEvent* event) {
  TfrBase::showEvent(event);
  UpdateSubscription();
}

void TfrBaseBrowseInfo::hideEvent(QHideEvent* event) {
  TfrBase::hideEvent(event);
  UpdateSubscription();
}
