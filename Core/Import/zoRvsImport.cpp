/*
 * Adds the market and security checks to the text import. Both load methods keep the parent window
 * and the file's market and then hand over to the base importer, whose hooks are overridden here.
 * CheckHeader() looks up the columns the record hooks depend on, BeginRecord() presets the market
 * and EndRecord() checks the values the record ends up with. AskContinue() and LoadFinished() pass
 * questions and summaries to the caller's callbacks.
 */
#include "Core/Import/zoRvsImport.h"

#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

TRvsUlsoImporter::TRvsUlsoImporter(TRvsTable* aTable, IUlsoSecurities* aMarket,
                                   IProgressIndicator* progress)
    : TRvsTextImporter(aTable, progress), fMarket(aMarket) {}

TRvsImportResult TRvsUlsoImporter::LoadFromFile(void* aPopupParent, const QString& aFileName,
                                                const QString& aPrompt, TRvsMarketType aMarketType,
                                                TRvsImportMode aImportMode,
                                                TRvsImportOptions aOptions,
                                                const InterfacePtr<IRvsTextImporter>& aLoader) {
  // Both fields are set before the base call, because the hooks read them during the load.
  fPopupParent = aPopupParent;
  fMarketType = aMarketType;
  return TRvsTextImporter::LoadFromFile(aFileName, aPrompt, aImportMode, aOptions, aLoader);
}

TRvsImportResult TRvsUlsoImporter::LoadFromBytes(void* aPopupParent, const QByteArray& bytes,
                                                 const QString& aFileName, const QString& aPrompt,
                                                 TRvsMarketType aMarketType,
                                                 TRvsImportMode aImportMode,
                                                 TRvsImportOptions aOptions,
                                                 const InterfacePtr<IRvsTextImporter>& aLoader) {
  fPopupParent = aPopupParent;
  fMarketType = aMarketType;
  return TRvsTextImporter::LoadFromBytes(bytes, aFileName, aPrompt, aImportMode, aOptions, aLoader);
}

void TRvsUlsoImporter::CheckHeader(TRvsImportOptions options) {
  TRvsTextImporter::CheckHeader(options);
  TRvsTableColumnList* columns = fTable->Columns();
  // Looked up in the table whether or not the file has it, since BeginRecord() fills it. Board and
  // code count only when the header names them too; otherwise their pointers are null and
  // EndRecord() checks nothing.
  fMarketColumn = columns->FindColumn(QStringLiteral("SYS_MARKETID"));
  fBoardColumn = HeaderIndex(QStringLiteral("SECBOARD")) >= 0
                     ? columns->FindColumn(QStringLiteral("SECBOARD"))
                     : nullptr;
  fCodeColumn = HeaderIndex(QStringLiteral("SECCODE")) >= 0
                    ? columns->FindColumn(QStringLiteral("SECCODE"))
                    : nullptr;
}

void TRvsUlsoImporter::BeginRecord(TRvsRecord* row) {
  // A record names its market in "SYS_MARKETID"; one the file leaves empty is of the market
  // the file is loaded for.
  if (fMarketColumn && fMarketType != mktAnything)
    row->SetDataC(fMarketColumn, Variant(int(fMarketType)));
}

// Board and code must be checked as a pair, so the work waits for EndRecord().
void TRvsUlsoImporter::EndColumn(TRvsColumn*, TRvsRecord*) {}

void TRvsUlsoImporter::EndRecord(TRvsRecord* row) {
  if (!fBoardColumn || !fCodeColumn || !fMarket)
    return;
  const QString board = VarToStr(row->GetDataC(fBoardColumn)).trimmed();
  const QString code = VarToStr(row->GetDataC(fCodeColumn)).trimmed();
  if (!fMarket->FindSecurity(board, code))
    LineError(ImportText(iidBadSecurity));
  // The market stored in the record takes precedence over the one the file is loaded for, which
  // serves when the record holds none.
  TRvsMarketType market = fMarketType;
  if (fMarketColumn) {
    const Variant stored = row->GetDataC(fMarketColumn);
    if (!stored.IsNull()) {
      const int64_t ordinal = stored.AsInt64();
      // Compared as 64 bits before the cast, so an oversized number is not cut down to a valid
      // market.
      if (ordinal < 0 || ordinal > int64_t(mktClearing))
        LineError(ImportText(iidBadSecMarket));
      market = TRvsMarketType(ordinal);
    }
  }
  // With mktAnything a board of whichever market passes; otherwise the board's market must be the
  // same one.
  if (market != mktAnything && fMarket->BoardMarket(board) != market)
    LineError(ImportText(iidBadSecMarket));
}

int TRvsUlsoImporter::AskContinue(const QString& message) {
  // With nobody to ask, the answer is yes to all, so failing lines do not stop the load.
  if (fImportMode == imSilent || !OnQuestion)
    return kAnswerYesToAll;
  const QString name = fPrompt.isEmpty() ? fFileName : fPrompt;
  return OnQuestion(fPopupParent,
                    message + QStringLiteral("\r\n\r\n") + Format(ImportText(iidContinue), name));
}

void TRvsUlsoImporter::LoadFinished(TRvsImportResult result) {
  if (!OnMessage || fImportMode == imSilent)
    return;
  if (fImportMode == imVerboose || result != irSuccess)
    OnMessage(fPopupParent, Summary(result));
}
