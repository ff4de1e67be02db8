/*
 * Composes the information line under the security combos as a single label caption.
 * InitializeControls turns the label's designed text into prompts and looks up the settlement-code
 * frame. From then on the handlers for security, settings, frame and flag changes lead to
 * RebuildLine, which reads the dialog's current security afresh and keeps no text between calls.
 * The overrides call the base class first, so its own handling is finished before the line is
 * built.
 */
#include "Repository/TransElem/zoTransElemSecSettlAFrame.h"

#include "Core/Connection/zoTarvoIntf.h"
#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/FormatSettings.h"
#include "Repository/TransElem/zoTransLookupCombo.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsCustomTable.h"
#include "libraries/Rvs/Source/Data/RvsHelpers.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"

namespace {

// The "Info" colour of the dialogs' style.
constexpr uint32_t kInfoTextColor = 0xFFA9A9A9;
// Boards whose first order-method word has one of these bits show no settlement code unless
// asked to.
constexpr uint32_t kSettleCodeBoardBits = 0x10310404;

// Used for FACEUNIT and CURRENCYID, so both columns must exist once their part is shown; REMARKS
// is probed with FindColumn instead and may be absent.
QString Display(TRvsRecord* row, const QString& field) {
  // A missing column raises the engine's column error.
  row->Table()->Columns()->GetName(field);
  return VarToStr(TRvsRecordHelper(row).Lookup(field)).trimmed();
}

// ",0.#########": grouped by three, up to nine decimals without trailing zeros.
QString FaceValueText(double value) {
  // Rounding comes before the trailing zeros are dropped, so binary noise disappears: 0.1 + 0.2
  // gives 0.3, and 1234.5 gives 1,234.5.
  const TFixed fixed = NormalizeFixed(RoundFloatToFixed(value, 9), 0);
  FormatSettings settings = FormatSettings::Invariant();
  settings.ThousandSeparator = u',';
  return FormatFixed(fixed, settings, true);
}

} // namespace

TfrmTransElemSecSettlA::TfrmTransElemSecSettlA(TTransControl* parent, const QString& name)
    : TfrmTransElemSec(parent, name) {
  fSettleCode = Add<TTransLabel>(QStringLiteral("SettleCode"));
  fSettleCode->SetCaption(QStringLiteral("Face value: %s, Settle code: %s, Settle currency: %s"));
}

void TfrmTransElemSecSettlA::InitializeControls() {
  TfrmTransElemSec::InitializeControls();
  // Must run before the first line is built: RebuildLine writes to the same label, so a later
  // split would take its prompts from finished text. The three designed parts leave fRemarksPrompt
  // empty.
  const QStringList parts = fSettleCode->Caption().split(u',');
  QString* prompts[] = {&fFaceValuePrompt, &fSettleCodePrompt, &fCurrencyIDPrompt, &fRemarksPrompt};
  for (int i = 0; i < 4; ++i)
    *prompts[i] = i < parts.size() ? parts[i].trimmed() : QString();
  fSettleCode->SetCaption(QString());
  // Null when no such frame exists or it has another type; the security's own code is then used.
  SettleCodeFrame =
      dynamic_cast<TfrmBaseTransaction*>(Dialog()->FindControl(QStringLiteral("frmSettleCode")));
}

void TfrmTransElemSecSettlA::InitializeColors() {
  TfrmTransElemSec::InitializeColors();
  fSettleCode->SetColor(kInfoTextColor);
}

void TfrmTransElemSecSettlA::SetShown(bool& field, bool value) {
  if (field == value)
    return;
  field = value;
  // Before the controls are initialized the prompts are still empty, so only the flag is stored
  // and a later rebuild picks it up.
  if (Dialog()->ControlsInitialized())
    RebuildLine();
}

void TfrmTransElemSecSettlA::SecurityChanged(TRvsRecord* security, uint32_t orderMethods) {
  TfrmTransElemSec::SecurityChanged(security, orderMethods);
  RebuildLine();
}

void TfrmTransElemSecSettlA::SecurityModified() {
  TfrmTransElemSec::SecurityModified();
  // Of the shown parts only the remarks make a row update rebuild the line; with ShowRemarks off,
  // such an update leaves the caption as it was.
  if (fShowRemarks && Dialog()->ControlsInitialized())
    RebuildLine();
}

void TfrmTransElemSecSettlA::SettingsChanged() {
  TfrmTransElemSec::SettingsChanged();
  RebuildLine();
}

void TfrmTransElemSecSettlA::FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) {
  TfrmTransElemSec::FrameChanged(sender, control);
  // SettleCodeFrame may be null, so without the first test a null sender would count as a match.
  if (sender && sender == SettleCodeFrame)
    RebuildLine();
}

QString TfrmTransElemSecSettlA::SettleCodeOfFrame() const {
  if (!SettleCodeFrame)
    return {};
  TTransLookupCombo* combo = nullptr;
  SettleCodeFrame->ForEachDescendant([&](TTransControl* c) {
    // The visit goes on after a hit; this test keeps the first combo found.
    if (!combo)
      combo = dynamic_cast<TTransLookupCombo*>(c);
  });
  TRvsRecord* row = combo ? combo->CurrentRow() : nullptr;
  return row ? VarToStr(row->GetDataN(QStringLiteral("SETTLECODE"))).trimmed() : QString();
}

void TfrmTransElemSecSettlA::RebuildLine() {
  TdlgBaseKQ* dialog = Dialog();
  TRvsRecord* security = dialog->CurrentSecRow();
  if (!security) {
    fSettleCode->SetCaption(QString());
    return;
  }
  // The frame's code wins; a missing frame, combo or chosen row, or a blank code, falls back to
  // the security's own.
  QString settleCode = SettleCodeOfFrame();
  if (settleCode.isEmpty())
    settleCode = CurrentSettleCode();
  QStringList parts;
  const QString quoteBasis = VarToStr(security->GetDataN(QStringLiteral("QUOTEBASIS"))).trimmed();
  if (fShowNominal || quoteBasis == u"F") {
    const double face = security->GetDataN(QStringLiteral("FACEVALUE")).AsDouble();
    parts << Format(fFaceValuePrompt,
                    FaceValueText(face) + u' ' + Display(security, QStringLiteral("FACEUNIT")));
  }
  // One common bit is enough to hide the code: order methods 0x400 hide it, while 0x3 shares no
  // bit with the mask and shows it.
  if (fShowSettleCode || (dialog->CurrentOrderMethods() & kSettleCodeBoardBits) == 0)
    parts << Format(fSettleCodePrompt, settleCode);
  if (fShowCurrencyID)
    parts << Format(fCurrencyIDPrompt, Display(security, QStringLiteral("CURRENCYID")));
  if (fShowRemarks && security->Table()->Columns()->FindColumn(QStringLiteral("REMARKS"))) {
    const QString remarks = VarToStr(security->GetDataN(QStringLiteral("REMARKS"))).trimmed();
    // Formatting with an empty prompt would lose the remarks, so they are then added bare.
    if (!remarks.isEmpty())
      parts << (fRemarksPrompt.isEmpty() ? remarks : Format(fRemarksPrompt, remarks));
  }
  fSettleCode->SetCaption(parts.join(QStringLiteral(", ")));
}
