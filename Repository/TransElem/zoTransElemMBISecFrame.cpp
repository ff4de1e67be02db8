/*
 * Fills four lookup combos from the session's tables and moves their chosen keys to and from a
 * parameter set. InitializeControls loads the tables, makes a filtered view for each level on
 * offer and hands it to that level's combo. The views belong to the frame through fViews, and
 * FreeLookups deletes them once the combos have let go. A pick refreshes the dependent security
 * list first and is reported to the dialog last.
 */
#include "Repository/TransElem/zoTransElemMBISecFrame.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Grid/RvsLookupModel.h"

namespace {

QString MarketId(TRvsMarketType market) {
  switch (market) {
  case mktGko:
    return QStringLiteral("GKO");
  case mktDeposits:
    return QStringLiteral("DEPZ");
  case mktAnything:
  case mktNone:
    return {};
  default:
    return QStringLiteral("???");
  }
}

TTransLookupCombo* AddLevel(TTransControl* frame, const char* name, const char* caption,
                            const char* key, const char* list) {
  auto* combo = frame->Add<TTransLookupCombo>(QString::fromLatin1(name));
  combo->SetCaption(QString::fromLatin1(caption));
  combo->SetKeyField(QString::fromLatin1(key));
  combo->SetListFields(QString::fromLatin1(list));
  combo->Model().SetAutoDropDownCount(true);
  return combo;
}

} // namespace

TfrmTransElemMBISec::TfrmTransElemMBISec(TTransControl* parent, const QString& name)
    : TfrmTransElemMBISec(parent, name, false) {}

// The id row is created before the levels. This class gives fLcId no change handler and no list,
// and both id pointers stay null when idRow is false.
TfrmTransElemMBISec::TfrmTransElemMBISec(TTransControl* parent, const QString& name, bool idRow)
    : TfrmBaseTransElem(parent, name) {
  if (idRow) {
    fId = Add<TTransLabel>(QStringLiteral("Id"));
    fId->SetVisible(false);
    fLcId = Add<TTransLookupCombo>(QStringLiteral("lcId"));
  }
  fLcMarket = AddLevel(this, "lcMarket", "Market:", "MARKETID", "MARKETNAME;MARKETID");
  fLcBoard = AddLevel(this, "lcBoard", "Board:", "BOARDID", "BOARDNAME;BOARDID");
  fLcInstr = AddLevel(this, "lcInstr", "Instrument group:", "INSTRID", "INSTRNAME;INSTRID");
  fLcSec = AddLevel(this, "lcSec", "Security:", "SECCODE", "SHORTNAME;SECCODE");
  for (TTransLookupCombo* combo : {fLcMarket, fLcBoard, fLcInstr, fLcSec})
    combo->OnChange = [this, combo] {
      TdlgBaseTransaction::Guarded([this, combo] {
        // The security view's accept callback reads the chosen board, so a new board takes effect
        // only after a refresh. It comes before LevelChanged and NotifyDialog, so both already
        // meet the new list.
        if (combo == fLcBoard && fSecBoardFilter && fLcSec->ListSource())
          fLcSec->ListSource()->Refresh();
        LevelChanged(combo);
        NotifyDialog(combo);
      });
    };
}

TfrmTransElemMBISec::~TfrmTransElemMBISec() {
  FreeLookups();
}

void TfrmTransElemMBISec::SetSecBoardFilter(bool value) {
  if (value == fSecBoardFilter)
    return;
  fSecBoardFilter = value;
  if (fLcSec->ListSource())
    fLcSec->ListSource()->Refresh();
}

void TfrmTransElemMBISec::LevelChanged(TTransLookupCombo* combo) {
  (void)combo;
}

void TfrmTransElemMBISec::HideRow(TTransLookupCombo* combo) {
  combo->SetEnabled(false);
  combo->SetVisible(false);
  ResizeAndAdjustRest(kRowPitch);
}

void TfrmTransElemMBISec::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  TdlgBaseKQ* dialog = Dialog();
  IUlsoManager* manager = dialog->Manager();
  // Without a manager the market set is empty, so the auction bit is clear and the instrument row
  // stays on offer.
  const TRvsMarketTypes markets = manager ? manager->MarketType() : TRvsMarketTypes(0);
  bool showMarket = !MarketRowHidden;
  bool showInstr = (markets & (1u << mktAuction)) == 0;
  // A level whose table the session's market lacks is not offered: its row is hidden.
  auto load = [manager](const QString& table) {
    // With no manager there is nothing to load and the level stays; a table missing from the store
    // then simply leaves its combo without a list.
    if (!manager)
      return true;
    try {
      manager->LoadTable(table, nullptr, false, TTarvoJobDoneEvent(), tltLoad, 0);
      return true;
    } catch (const Exception&) {
      return false;
    }
  };
  if (showMarket)
    showMarket = load(QStringLiteral("MARKETS"));
  // Only the market and instrument loads decide whether a row is shown; the results for BOARDS and
  // SECUNIQ are not used.
  load(QStringLiteral("BOARDS"));
  if (showInstr)
    showInstr = load(QStringLiteral("INSTRUMENTS"));
  load(QStringLiteral("SECUNIQ"));
  QString marketFilter = QStringLiteral("(MARKETNAME <> '')");
  QString levelFilter;
  const TRvsMarketType market = dialog->MarketType();
  // For mktGko levelFilter becomes (SYS_MARKETID='GKO') and marketFilter becomes (MARKETNAME <>
  // '') and (SYS_MARKETID='GKO'). For mktAnything levelFilter stays empty, so boards and
  // securities of all markets are listed.
  if (market != mktAnything) {
    levelFilter =
        Format(QStringLiteral("(%s='%s')"), QStringLiteral("SYS_MARKETID"), MarketId(market));
    marketFilter += QStringLiteral(" and ") + levelFilter;
  }
  QString instrFilter;
  if (market == mktGko)
    instrFilter = QStringLiteral("INSTRTYPE<>'Z'");
  else if (market == mktDeposits)
    instrFilter = QStringLiteral("INSTRTYPE='Z'");

  TRvsStore* store = dialog->Store();
  auto table = [store](const char* name) {
    return store ? store->FindTable(QString::fromLatin1(name)) : nullptr;
  };
  auto list = [this](TTransLookupCombo* combo, TRvsTable* source, const QString& order,
                     const QString& filter, TRvsAcceptRecordEvent accept) {
    if (!source)
      return;
    // The view is recorded in fViews before the combo gets it, because FreeLookups finds the views
    // to delete only there.
    TRvsView* view = source->Select(order, filter, std::move(accept));
    fViews.push_back(view);
    combo->SetListSource(view);
  };
  if (showMarket)
    list(fLcMarket, table("MARKETS"), QStringLiteral("MARKETNAME"), marketFilter, nullptr);
  list(fLcBoard, table("BOARDS"), QStringLiteral("BOARDNAME"), levelFilter, nullptr);
  if (showInstr)
    list(fLcInstr, table("INSTRUMENTS"), QStringLiteral("INSTRNAME"), instrFilter, nullptr);
  TRvsTable* secUniq = table("SECUNIQ");
  // Must be set before the security view is made, as its accept callback reads this column for the
  // rows it checks.
  fSecUniqCode = secUniq ? secUniq->Columns()->GetName(QStringLiteral("SECCODE")) : nullptr;
  TRvsTable* securities = table("SECURITIES");
  list(fLcSec, secUniq, QStringLiteral("SHORTNAME"), levelFilter,
       [this, securities](TRvsView*, TRvsRecord* row, bool& accept) {
         // With the filter, a chosen board lists only the securities it trades.
         if (!fSecBoardFilter || !fLcBoard->HasRow() || !securities)
           return;
         // The SECURITIES key is board first, then security code. The early return above leaves
         // accept as the view passed it in, so without a chosen board or that table nothing more
         // is filtered out.
         accept = securities->Find({fLcBoard->KeyValue(), row->GetDataC(fSecUniqCode)}) != nullptr;
       });
  if (!showMarket)
    HideRow(fLcMarket);
  if (!showInstr)
    HideRow(fLcInstr);
}

// Runs from FinalizeControls and again from the destructor; the second pass finds fViews empty.
// The handlers go first, so a change caused by emptying a combo reaches neither LevelChanged nor
// the dialog, and the views are deleted only after no combo lists them.
void TfrmTransElemMBISec::FreeLookups() {
  for (TTransLookupCombo* combo : {fLcMarket, fLcBoard, fLcInstr, fLcSec}) {
    combo->OnChange = nullptr;
    combo->SetListSource(nullptr);
  }
  for (TRvsView* view : fViews)
    delete view;
  fViews.clear();
}

void TfrmTransElemMBISec::FinalizeControls() {
  TfrmBaseTransElem::FinalizeControls();
  FreeLookups();
}

void TfrmTransElemMBISec::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  if (!params)
    return;
  const std::pair<const char*, TTransLookupCombo*> levels[] = {
      {"MARKETID", fLcMarket}, {"BOARDID", fLcBoard}, {"INSTRID", fLcInstr}, {"SECCODE", fLcSec}};
  // A parameter that is absent leaves its combo as it was. The board precedes the security
  // because, with SecBoardFilter, the security list depends on the chosen board.
  for (const auto& [name, combo] : levels)
    if (TRvsParam* param = params->Find(QString::fromLatin1(name)))
      combo->SetKeyValue(param->Value());
}

void TfrmTransElemMBISec::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  const std::pair<const char*, TTransLookupCombo*> levels[] = {
      {"MARKETID", fLcMarket}, {"BOARDID", fLcBoard}, {"INSTRID", fLcInstr}, {"SECCODE", fLcSec}};
  // A level without a chosen row is skipped, not cleared: a value already in params under that
  // name stays. Unlike DisplayParams, this needs a params that is not null.
  for (const auto& [name, combo] : levels)
    if (combo->HasRow())
      params->Put(QString::fromLatin1(name), combo->KeyValue());
}
