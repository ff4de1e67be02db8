/*
 * Handles the second part of a REPO trade: its term, its rate and the open REPO flag. The terms
 * offered come from a filtered view of SEC_SETTLECODE, narrowed by board, security, settlement
 * code and the open flag, and ReloadTerms refills it when one of these changes. CheckTerm and
 * CheckRate then set warning icons that do not block the input; InputAccepted and Validate decide
 * that. A reload has to come before CheckTerm, which compares the typed term with the list.
 */
#include "Repository/TransElem/zoTransElemRepo2Frame.h"

#include "Base/zoUtils.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Format.h"
#include "Repository/TransElem/zoTransElemSettlFrame.h"
#include "libraries/Rvs/Source/Action/RvsFilter.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/Rvs/Source/Data/RvsViewStorages.h"

#include <tuple>

namespace {

constexpr uint32_t kNoRateWarningMask = 0x2200400;
constexpr uint32_t kNoRateWarningBits = 0x400;
const TFixed kRateLimit = Int64ToFixed(100);

// The two parts of a caption split at the bar; with fewer than two, the whole caption twice.
std::pair<QString, QString> SplitPrompt(const QString& caption) {
  // "Rate, %|Spread, %:" gives "Rate, %" and "Spread, %:"; a caption with no bar serves for both
  // parts.
  const QStringList parts = caption.split(u'|');
  if (parts.size() < 2)
    return {caption, caption};
  return {parts[0], parts[1]};
}

} // namespace

TfrmTransElemRepo2::TfrmTransElemRepo2(TTransControl* parent, const QString& name)
    : TfrmBaseTransElem(parent, name) {
  RequireValue = rvNotNull;
  fRepo2 = Add<TTransPanel>(QStringLiteral("Repo2"));
  fRepo2->SetCaption(QStringLiteral(" REPO trade second part "));
  fRepoTermLabel = fRepo2->Add<TTransLabel>(QStringLiteral("RepoTerm"));
  fRepoTermLabel->SetCaption(QStringLiteral("REPO term:"));
  fTerm = fRepo2->Add<TTransCodeCombo>(QStringLiteral("lcTerm"));
  fTerm->KeyField = QStringLiteral("REPOTERM");
  // Free text lets the user enter a term that is not in the list; CheckTerm marks it but keeps it.
  fTerm->SetFreeText(true);
  fBadTermIcon = fRepo2->Add<TTransLabel>(QStringLiteral("BadTermIcon"));
  fBadTermIcon->SetVisible(false);
  fRepoRateLabel = fRepo2->Add<TTransLabel>(QStringLiteral("RepoRate"));
  fRepoRateLabel->SetCaption(QStringLiteral("Rate, %|Spread, %:"));
  fRate = fRepo2->Add<TTransNumberEdit>(QStringLiteral("edRate"));
  fRate->Precision = 2;
  fRate->MaxLength = 18;
  fBadRateIcon = fRepo2->Add<TTransLabel>(QStringLiteral("BadRateIcon"));
  fBadRateIcon->SetVisible(false);
  fRepo2Info = fRepo2->Add<TTransLabel>(QStringLiteral("Repo2Info"));
  fSettleDate2 = fRepo2->Add<TTransLabel>(QStringLiteral("SettleDate2"));
  fSettleDate2->SetCaption(QStringLiteral("Benchmark:|Settlement date:"));
  connect(fTerm, &TTransControl::ValueChanged, this, [this] {
    TdlgBaseTransaction::Guarded([this] {
      // The check runs before the notification, so frames that react to it find the warning state
      // up to date.
      CheckTerm();
      NotifyDialog(fTerm);
    });
  });
  connect(fRate, &TTransControl::ValueChanged, this, [this] {
    TdlgBaseTransaction::Guarded([this] {
      CheckRate();
      NotifyDialog(fRate);
    });
  });
}

TfrmTransElemRepo2::~TfrmTransElemRepo2() = default;

void TfrmTransElemRepo2::SetOpenRepo(bool value) {
  if (value == fOpenRepo)
    return;
  // The flag changes before the reload because the view's row filter compares each row with it.
  fOpenRepo = value;
  if (fTermsView)
    ReloadTerms();
  CheckTerm();
}

// Y stands for an open REPO. Otherwise the flag is N or a blank by IsOpenRepoNotBlank, and
// GatherParams leaves the blank out.
QChar TfrmTransElemRepo2::GetOpenRepoFlag() const {
  if (fOpenRepo)
    return u'Y';
  return IsOpenRepoNotBlank ? u'N' : u' ';
}

void TfrmTransElemRepo2::InitializeControls() {
  TfrmBaseTransElem::InitializeControls();
  // The designed captions first: the term list's first fill shows the information.
  std::tie(fFixedRatePrompt, fFloatRatePrompt) = SplitPrompt(fRepoRateLabel->Caption());
  fRepoRateLabel->SetCaption(fFixedRatePrompt);
  const QString dateCaption = fSettleDate2->Caption();
  if (dateCaption.split(u'|').size() >= 2)
    std::tie(fBenchmarkPrompt, fSettlDatePrompt) = SplitPrompt(dateCaption);
  // The designed length is remembered so that SecurityChanged can restore it after a change made
  // for an earlier security.
  fPriceLength = fRate->MaxLength;
  TRvsStore* store = Dialog()->Store();
  fSecSettleCodes = store ? store->FindTable(QStringLiteral("SEC_SETTLECODE")) : nullptr;
  fSettleCodeFrame = Dialog()->FindFrame<TfrmTransElemSettleCode>();
  // Without the table or its REPOTERM column there is no view; the term is then plain text and
  // ReloadTerms merely resets its flags.
  if (fSecSettleCodes && fSecSettleCodes->Columns()->FindColumn(QStringLiteral("REPOTERM"))) {
    fFilter = std::make_unique<TParamsFilter>(fSecSettleCodes);
    fOpenRepoColumn = fSecSettleCodes->Columns()->FindColumn(QStringLiteral("ISOPENREPO"));
    fTermsView = fSecSettleCodes->Select(
        QStringLiteral("REPOTERM"), QString(), [this](TRvsView*, TRvsRecord* row, bool& accept) {
          accept = fFilter->Match(row);
          if (!accept)
            return;
          // Both flags are set before the open test, so they describe the rows matching the
          // criteria and not the rows shown. If the one match is an open REPO row while the frame
          // is not open, the list stays empty but both flags are true.
          fSettleCodesLoaded = true;
          const bool open =
              fOpenRepoColumn && VarToStr(row->GetDataC(fOpenRepoColumn)).startsWith(u'Y');
          if (open)
            fHasOpenRepoSettleCode = true;
          accept = open == fOpenRepo;
        });
    fTerm->SetListSource(fTermsView);
  }
  ReloadTerms();
}

void TfrmTransElemRepo2::FinalizeControls() {
  // The combo lets go of the view before it is deleted. The view is deleted just when the table
  // still lists it, so a pointer the table has already dropped is not freed again.
  fTerm->SetListSource(nullptr);
  if (fTermsView && fSecSettleCodes && fSecSettleCodes->Views()->IndexOf(fTermsView) >= 0)
    delete fTermsView;
  fTermsView = nullptr;
  TfrmBaseTransElem::FinalizeControls();
}

void TfrmTransElemRepo2::ReloadTerms() {
  // The flags are cleared ahead of the refresh, since the row filter can set them but does not
  // reset them.
  fSettleCodesLoaded = false;
  fHasOpenRepoSettleCode = false;
  if (!fTermsView)
    return;
  const TdlgBaseKQ* dialog = Dialog();
  TRvsParams criteria;
  criteria.Add(QStringLiteral("SECBOARD"), Variant(dialog->CurrentBoard()));
  criteria.Add(QStringLiteral("SECCODE"), Variant(dialog->CurrentSec()));
  criteria.Add(QStringLiteral("SETTLECODE"),
               fSettleCodeFrame ? fSettleCodeFrame->lcSettleCode()->KeyValue() : Variant::Null());
  fFilter->Setup(&criteria);
  // The typed term is put back after the reload, so changing the board or settlement code does not
  // cost the user the entry.
  const QString typed = fTerm->EditText();
  fTermsView->Refresh();
  fTerm->Reload();
  fTerm->SetEditText(typed);
}

void TfrmTransElemRepo2::DisplayParams(TRvsParams* params) {
  TfrmBaseTransElem::DisplayParams(params);
  // The term is held back until AfterDisplayParams, when it is written over whatever the reloads
  // during display left in the combo.
  fRepoTerm = params ? params->Get(RepoTermParamName) : Variant::Null();
  const Variant open = params ? params->Get(IsOpenRepoParamName) : Variant::Null();
  // A missing or empty parameter means not open. The setter reloads the terms if this changes the
  // flag.
  SetOpenRepo(!VarIsEmptyOrNull(open) && VarToStr(open).startsWith(u'Y'));
  DisplayNumberParam(fRate, params ? params->Get(RepoRateParamName) : Variant::Null(), false);
}

void TfrmTransElemRepo2::AfterDisplayParams() {
  TfrmBaseTransElem::AfterDisplayParams();
  fTerm->SetEditText(VarIsEmptyOrNull(fRepoTerm) ? QString() : VarToStr(fRepoTerm));
  RefreshInfo();
}

void TfrmTransElemRepo2::GatherParams(TRvsParams* params) {
  TfrmBaseTransElem::GatherParams(params);
  int term = 0;
  // A term that is not a whole number is not written. For an open REPO the term still goes into
  // the parameters, but marked as not visible.
  if (TryStrToInt(fTerm->EditText().trimmed(), term))
    params->Put(RepoTermParamName, Variant(int32_t(term)))->SetVisible(!fOpenRepo);
  if (fOpenRepo || IsOpenRepoNotBlank)
    params->Put(IsOpenRepoParamName, Variant(QString(GetOpenRepoFlag())));
  if (fRate->Valid())
    params->Put(RepoRateParamName, fRate->Value());
}

// The term is required whatever RequireValue says, which governs the rate alone. With the
// constructor's rvNotNull a rate of zero passes and an empty one does not.
bool TfrmTransElemRepo2::InputAccepted() {
  if (!TfrmBaseTransElem::InputAccepted() || fTerm->EditText().trimmed().isEmpty())
    return false;
  switch (RequireValue) {
  case rvAny:
    return true;
  case rvNotNull:
    return fRate->Valid();
  case rvNotNullOrZero:
    return fRate->Valid() && fRate->FixedValue() != TFixed();
  }
  return true;
}

bool TfrmTransElemRepo2::Validate(TRvsParams* params) {
  if (!TfrmBaseTransElem::Validate(params))
    return false;
  // An absent rate passes, as its presence is a matter for InputAccepted. The rule is looked up
  // under the fixed name REPORATE, even if RepoRateParamName was changed.
  if (!fRate->Valid() || Dialog()->ValidateParameter(QStringLiteral("REPORATE"), fRate->Value()))
    return true;
  if (fRate->Showing())
    Dialog()->SetActiveControl(fRate);
  return false;
}

void TfrmTransElemRepo2::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmBaseTransElem::FrameChanged(sender, control);
  // The null test matters: without a settlement code frame, a null sender would compare equal to
  // it.
  if (sender && sender == fSettleCodeFrame) {
    ReloadTerms();
    CheckTerm();
  }
}

void TfrmTransElemRepo2::BoardChanged(TRvsRecord* board) {
  TfrmBaseTransElem::BoardChanged(board);
  ReloadTerms();
  CheckRate();
  CheckTerm();
}

void TfrmTransElemRepo2::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmBaseTransElem::SecurityChanged(security, orderMethods);
  fRate->MaxLength = fPriceLength;
  ReloadTerms();
  CheckRate();
  CheckTerm();
}

void TfrmTransElemRepo2::CheckRate() {
  // The warning is held back when, of the three mask bits, 0x400 alone is set. Methods of 0x400
  // suppress it, while 0x200400 or 0 leave it on.
  const bool shown = (Dialog()->CurrentOrderMethods() & kNoRateWarningMask) != kNoRateWarningBits;
  // The limit itself is allowed on both sides: 100 and -100 pass, 100.01 and -100.01 are marked.
  fBadRepoRate = LimitRepoRate && fRate->Valid() && shown &&
                 (fRate->FixedValue() > kRateLimit || -fRate->FixedValue() > kRateLimit);
  fBadRateHint = fBadRepoRate ? sBadRepoRateMsg : QString();
  fBadRateIcon->SetCaption(fBadRateHint);
  fBadRateIcon->SetVisible(fBadRepoRate);
}

void TfrmTransElemRepo2::CheckTerm() {
  const QString text = fTerm->EditText().trimmed();
  const bool hasCode = fSettleCodeFrame && !fSettleCodeFrame->lcSettleCode()->KeyValue().IsNull();
  // A term counts as bad only once a settlement code is chosen and some text is typed; before that
  // there is nothing definite to compare it with.
  fBadRepoTerm = hasCode && !text.isEmpty() && !fTerm->HasKey(text);
  fBadTermHint = fBadRepoTerm ? sBadRepoTermMsg : QString();
  fBadTermIcon->SetCaption(fBadTermHint);
  fBadTermIcon->SetVisible(fBadRepoTerm);
  // The settlement date shown depends on the combo's current row, so it is refreshed with each
  // check of the term.
  RefreshInfo();
}

void TfrmTransElemRepo2::RefreshInfo() {
  const auto shown = [](const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
  };
  // The template's CR LF becomes the LF that the labels break at.
  fRepo2Info->SetCaption(
      NormalizeText(Format(QStringLiteral("Buyback price: %s\r\nBuyback value: %s"),
                           shown(BuybackPrice), shown(BuybackValue))));
  // The date stays empty when no list row is current, the column is missing or its cell is empty,
  // as with a typed term outside the list.
  QString date;
  if (TRvsRecord* row = fTerm->CurrentRow();
      row && row->Table()->Columns()->FindColumn(QStringLiteral("SETTLEDATE2"))) {
    const Variant value = row->GetDataN(QStringLiteral("SETTLEDATE2"));
    if (!VarIsEmptyOrNull(value))
      date = FormatDateTime(QStringLiteral("dd.mm.yyyy"), VarToDateTime(value));
  }
  // With the designed caption an empty date shows as "Settlement date: -". If the caption had no
  // second part, the bare date is shown, without a dash.
  fSettleDate2->SetCaption(fSettlDatePrompt.isEmpty() ? date
                                                      : fSettlDatePrompt + u' ' + shown(date));
}
