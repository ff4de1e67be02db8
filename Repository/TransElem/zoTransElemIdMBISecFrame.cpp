/*
 * Puts the choice of a firm or trader in front of the multi-board levels. DisplayParams decides
 * the kind from the parameters and fills the combo from the matching table through a view that
 * this frame owns; GatherParams and InputAccepted work on the row picked there. LevelChanged keeps
 * the levels exclusive, and FinalizeControls gives up the view. PackSecUniq stands apart and
 * rewrites a parameter list.
 */
#include "Repository/TransElem/zoTransElemIdMBISecFrame.h"

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Core/TransDialogs/zoTransConfirm.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

// Board "AB" with code "XYZ" becomes "0  ABXYZ". Four is a minimum width, so a longer board is not
// cut. Both values are read before their parameters are deleted.
void PackSecUniq(TRvsParams* params) {
  if (!params || !params->Find(QStringLiteral("BOARDID")) ||
      !params->Find(QStringLiteral("SECCODE")) || params->Find(QStringLiteral("MARKETID")) ||
      params->Find(QStringLiteral("INSTRID")))
    return;
  const QString board = VarToStr(params->Get(QStringLiteral("BOARDID")));
  const QString code = VarToStr(params->Get(QStringLiteral("SECCODE")));
  params->Put(QStringLiteral("SECUNIQ"), Variant(Format(QStringLiteral("0%4s%s"), board, code)));
  params->Delete(QStringLiteral("BOARDID"));
  params->Delete(QStringLiteral("SECCODE"));
}

TfrmTransElemIdMBISec::TfrmTransElemIdMBISec(TTransControl* parent, const QString& name)
    : TfrmTransElemMBISec(parent, name, true) {
  fIdCaptions = QStringLiteral("Firm:|Trader:");
  fId->SetCaption(fIdCaptions);
  fLcId->OnChange = [this] { TdlgBaseTransaction::Guarded([this] { NotifyDialog(fLcId); }); };
}

void TfrmTransElemIdMBISec::DisplayParams(TRvsParams* params) {
  TfrmTransElemMBISec::DisplayParams(params);
  TRvsParam* firm = params ? params->Find(QStringLiteral("FIRMID")) : nullptr;
  // Decides the caption, fields, order and table below, and later the key that GatherParams
  // writes. No parameter list at all also means a trader.
  UserIdMode = firm == nullptr;
  const QString key = UserIdMode ? QStringLiteral("USERID") : QStringLiteral("FIRMID");
  const QString caption = fIdCaptions.section(u'|', UserIdMode ? 1 : 0, UserIdMode ? 1 : 0);
  fId->SetCaption(caption);
  fLcId->SetCaption(caption);
  const bool names = ProfileNamesInsteadOfIds();
  QString fields;
  QString order;
  if (UserIdMode) {
    fields = names ? QStringLiteral("USERNAME;USERID;FIRMID.TEXT;FIRMID")
                   : QStringLiteral("USERID;USERNAME;FIRMID;FIRMID.TEXT");
    order = names ? QStringLiteral("FIRMID.TEXT,USERNAME") : QStringLiteral("FIRMID,USERID");
  } else {
    fields = names ? QStringLiteral("FIRMNAME;FIRMID") : QStringLiteral("FIRMID;FIRMNAME");
    order = names ? QStringLiteral("FIRMNAME") : QStringLiteral("FIRMID");
  }
  TRvsStore* store = Dialog()->Store();
  TRvsTable* table =
      store ? store->FindTable(UserIdMode ? QStringLiteral("USERS") : QStringLiteral("FIRMS"))
            : nullptr;
  // The combo lets go of the old view before that is deleted, and gets the new one only after the
  // key and list fields have been set to suit it.
  fLcId->SetListSource(nullptr);
  delete fIdView;
  fIdView = nullptr;
  fLcId->SetKeyField(key);
  fLcId->SetListFields(fields);
  if (table) {
    try {
      fIdView = table->Select(order);
    } catch (const Exception&) {
      // An order of columns the table lacks (a lookup's text): the table's own order.
      fIdView = table->Select(QString());
    }
    fLcId->SetListSource(fIdView);
  }
  fLcId->SetDropDownCount(std::max(8, fLcId->RowCount()));
  TRvsParam* found = params ? params->Find(key) : nullptr;
  if (found)
    fLcId->SetKeyValue(found->Value());
}

void TfrmTransElemIdMBISec::GatherParams(TRvsParams* params) {
  // Without a picked row no id is written; InputAccepted refuses the input in that state.
  if (fLcId->HasRow())
    params->Put(UserIdMode ? QStringLiteral("USERID") : QStringLiteral("FIRMID"),
                fLcId->KeyValue());
  TfrmTransElemMBISec::GatherParams(params);
}

bool TfrmTransElemIdMBISec::InputAccepted() {
  return TfrmTransElemMBISec::InputAccepted() && fLcId->HasRow();
}

void TfrmTransElemIdMBISec::FinalizeControls() {
  TfrmTransElemMBISec::FinalizeControls();
  // Cleared first so that detaching the list cannot report a change to the dialog.
  fLcId->OnChange = nullptr;
  fLcId->SetListSource(nullptr);
  delete fIdView;
  fIdView = nullptr;
}

void TfrmTransElemIdMBISec::LevelChanged(TTransLookupCombo* combo) {
  TfrmTransElemMBISec::LevelChanged(combo);
  // An emptied combo clears nothing, so the clearing below does not spread further. Example: with
  // a market picked, choosing a board empties market and instrument, and a security chosen next
  // leaves that board in place.
  if (!combo->HasRow())
    return;
  // A board or a security keeps the other; a market or an instrument group stands alone.
  std::vector<TTransLookupCombo*> cleared;
  if (combo == fLcMarket)
    cleared = {fLcBoard, fLcInstr, fLcSec};
  else if (combo == fLcInstr)
    cleared = {fLcMarket, fLcBoard, fLcSec};
  else if (combo == fLcBoard || combo == fLcSec)
    cleared = {fLcMarket, fLcInstr};
  for (TTransLookupCombo* other : cleared)
    other->ClearRow();
}
