/*
 * Adds a query group to the quotes setup page and feeds its two lookups from filtered views over
 * the store's tables. Prepare builds the views and asks the session's service for the settle
 * codes, and a small observer passes their arrival back to the page. A code stored beforehand
 * waits in fSettleCode until SettleCodesLoaded can select it. User edits reach MarkModified of the
 * base page, and the check box alone decides whether the lookups are enabled. The page owns both
 * views, while the combos only list them.
 */
#include "Core/Quotes/zoNegdealbookSetupFrame.h"

#include "Base/zoKQSettings.h"
#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/Validation/zoSettleCodes.h"
#include "Platform/Rtl/Exception.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViews.h"
#include "libraries/Rvs/Source/Grid/RvsLookup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// Tells the page of the settle codes' arrival while it lives; a page that has gone hears
// nothing.
class TfrSetupNegdealbook::TObserver : public ISettleCodesObserver {
 public:
  explicit TObserver(TfrSetupNegdealbook* page) : fPage(page) {}
  void SettleCodesLoaded(bool, TRvsParams*) override {
    if (fPage)
      fPage->SettleCodesLoaded();
  }

 private:
  // QPointer turns null by itself when the page is destroyed, so an observer still held after that
  // finds nothing to call.
  QPointer<TfrSetupNegdealbook> fPage;
};

namespace {

// The profile's choice to list firms by name; off without a logged-on profile.
bool NamesInsteadOfIds() {
  // A settings manager of another type, a missing profile and a raised Exception all end as false,
  // so Prepare then sorts and lists the firms by id.
  try {
    auto* settings = dynamic_cast<TKQSettingsManager*>(SettingsManager());
    return settings != nullptr && settings->Profile() != nullptr &&
           settings->Profile()->NamesInsteadOfIds;
  } catch (const Exception&) {
    return false;
  }
}

// Sets up what both query lookups share. The key field is what a choice is stored by; the list
// fields are left to the caller, because those of the firms depend on the profile and are known
// only in Prepare.
TRvsLookupCombo* QueryLookup(const char* name, const QString& keyField, QWidget* parent) {
  auto* combo = new TRvsLookupCombo(parent);
  combo->setObjectName(QString::fromLatin1(name));
  TCustomRvsLookupComboModel& model = combo->Model();
  model.SetStyle(lcsDropDownList);
  model.SetKeyField(keyField);
  model.SetDropDownCount(TfrSetupNegdealbook::kDropDownRows);
  return combo;
}

} // namespace

TfrSetupNegdealbook::TfrSetupNegdealbook(QWidget* parent) : TfrSetupQuotes(parent) {
  auto* page = static_cast<QVBoxLayout*>(layout());
  // Above the stretch that closes the quotes page.
  const int at = page->count() - 1;
  Filter = new QGroupBox(tr(" Query "), this);
  Filter->setObjectName(QStringLiteral("Filter"));
  auto* grid = new QGridLayout(Filter);
  ExtraParams = new QCheckBox(tr("Use Extra Params"), Filter);
  ExtraParams->setObjectName(QStringLiteral("ExtraParams"));
  lcSettleCode = QueryLookup("lcSettleCode", QStringLiteral("SettleCode"), Filter);
  lcSettleCode->Model().SetListFields(QStringLiteral("SettleCode;SettleDate"));
  SettleCode = new QLabel(tr("Settlement code:"), Filter);
  SettleCode->setObjectName(QStringLiteral("SettleCode"));
  SettleCode->setBuddy(lcSettleCode);
  lcFirm = QueryLookup("lcFirm", QStringLiteral("FirmId"), Filter);
  lcFirm->Model().SetSortable(true);
  Firm = new QLabel(tr("Firm:"), Filter);
  Firm->setObjectName(QStringLiteral("Firm"));
  Firm->setBuddy(lcFirm);
  grid->addWidget(ExtraParams, 0, 0, 1, 2);
  grid->addWidget(SettleCode, 1, 0);
  grid->addWidget(lcSettleCode, 1, 1);
  grid->addWidget(Firm, 2, 0);
  grid->addWidget(lcFirm, 2, 1);
  grid->setColumnStretch(1, 1);
  page->insertWidget(at, Filter);
  connect(ExtraParams, &QCheckBox::clicked, this, [this] { ExtraParamsClick(); });
  // Both lookups share one handler, since a change in either only marks the page modified.
  lcSettleCode->Model().OnChange = [this] { lcFirmChange(); };
  lcFirm->Model().OnChange = [this] { lcFirmChange(); };
  UpdateQueryEnabled();
}

TfrSetupNegdealbook::~TfrSetupNegdealbook() {
  // The combos are child widgets, which the QWidget destructor deletes only after this body has
  // run. They are therefore detached from the views before the views are deleted, and their
  // handlers, which capture this page, are cleared first so that detaching cannot call back into
  // it.
  for (TRvsLookupCombo* combo : {lcSettleCode, lcFirm}) {
    combo->Model().OnChange = nullptr;
    combo->SetListSource(nullptr);
  }
  delete fCodes;
  delete fFirms;
}

// Can be called again: a lookup that already has its view is left alone, and one whose table was
// not there is tried again. A later call with other params therefore does not change a settle code
// list already made.
void TfrSetupNegdealbook::Prepare(IUlsoManager* session, TRvsStore* store,
                                  const TRvsParams* params) {
  if (!store)
    return;
  if (!fCodes) {
    const Variant board = params ? params->Get(QStringLiteral("SECBOARD")) : Variant();
    const Variant code = params ? params->Get(QStringLiteral("SECCODE")) : Variant();
    // The service is asked only with a session and a SECURITIES table in the store. Otherwise
    // fService stays null, no code list is made, and the next call starts over.
    if (session && store->FindTable(QStringLiteral("SECURITIES"))) {
      fService = GetSecSettleCodes(session, store);
      fService->RequestSettleCodes(board, code, MakeInterface<TObserver>(this));
    }
    TRvsTable* codes = fService ? fService->GetTable() : nullptr;
    if (codes) {
      // The security's codes by value, never through a filter text.
      fCodeFilter = std::make_shared<TParamsFilter>(codes);
      TRvsParams criteria;
      criteria.Put(QStringLiteral("SECBOARD"), board);
      criteria.Put(QStringLiteral("SECCODE"), code);
      fCodeFilter->Setup(&criteria);
      // The row test holds its own reference to the filter and does not go through the page, so
      // the filter lives as long as the view's callback does.
      const std::shared_ptr<TParamsFilter> filter = fCodeFilter;
      fCodes = codes->Select(
          QStringLiteral("SETTLEDATE"), QString(),
          [filter](TRvsView*, TRvsRecord* row, bool& accept) { accept = filter->Match(row); });
      lcSettleCode->SetListSource(fCodes);
    }
  }
  if (!fFirms) {
    if (session)
      session->LoadTable(QStringLiteral("FIRMS"), nullptr, true, TTarvoJobDoneEvent(), tltLoad, 0);
    // Looked up even without a session, so a FIRMS table already in the store still fills the
    // list.
    if (TRvsTable* firms = store->FindTable(QStringLiteral("FIRMS"))) {
      fFirmType = firms->Columns()->FindColumn(QStringLiteral("TYPE"));
      const bool byName = NamesInsteadOfIds();
      TRvsColumn* type = fFirmType;
      fFirms = firms->Select(byName ? QStringLiteral("FIRMNAME") : QStringLiteral("FIRMID"),
                             QString(), [type](TRvsView*, TRvsRecord* row, bool& accept) {
                               // A firm is dropped only when its TYPE is known and shares a bit
                               // with the mask: 0x2001 & 0x6000 gives 0x2000, so it is left out,
                               // while 0x1001 gives 0 and stays. Without a TYPE column, or with a
                               // null in it, the firm is kept.
                               accept = !type || row->GetIsNullC(type) ||
                                        (row->GetDataC(type).AsInt64() & kPseudoFirmMask) == 0;
                             });
      lcFirm->Model().SetListFields(byName ? QStringLiteral("FIRMNAME;FIRMID")
                                           : QStringLiteral("FIRMID;FIRMNAME"));
      lcFirm->SetListSource(fFirms);
    }
  }
}

void TfrSetupNegdealbook::ExtraParamsClick() {
  UpdateQueryEnabled();
  MarkModified();
}

void TfrSetupNegdealbook::lcFirmChange() {
  MarkModified();
}

void TfrSetupNegdealbook::UpdateQueryEnabled() {
  const bool on = ExtraParams->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{SettleCode, lcSettleCode, Firm, lcFirm})
    control->setEnabled(on);
}

void TfrSetupNegdealbook::SettleCodesLoaded() {
  // A row the user has already picked wins over the pending code, and with the query off nothing
  // is selected. In both cases the pending code is kept for a later call.
  if (!ExtraParams->isChecked() || lcSettleCode->RowIndex() >= 0)
    return;
  if (VarIsNull(fSettleCode) || VarIsClear(fSettleCode) || VarToStr(fSettleCode).isEmpty())
    return;
  lcSettleCode->SetKeyValue(fSettleCode);
  // The pending code is used once; cleared here, it cannot replace a later choice of the user when
  // codes arrive again.
  fSettleCode = Variant();
}

// The box reports only user clicks, so a setChecked from code leaves the lookups as they were.
// Showing the page brings them back in step.
void TfrSetupNegdealbook::showEvent(QShowEvent* event) {
  TfrSetupQuotes::showEvent(event);
  UpdateQueryEnabled();
}
