#pragma once
// The exchange's file importer: the tab-delimited text importer that also knows the market
// of the file and checks each record's security (columns "SECBOARD" and "SECCODE") against
// the trading system's securities. Order packets, the local validation rules and other
// terminal files are read with it.
//
// A failing line is reported through the caller's question ("Continue loading ...?"): yes
// goes on, yes-to-all goes on without asking again, anything else stops the load. Summaries
// go through the caller's message callback: always in imVerboose, on failure in imNormal,
// never in imSilent.

#include "libraries/Rvs/Source/Data/RvsImport.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <QString>
#include <functional>

class TRvsColumn;
class TRvsRecord;
class TRvsTable;

// What the importer needs of the trading-system interface that holds the securities.
class IUlsoSecurities {
 public:
  virtual ~IUlsoSecurities() = default;
  // The securities row of a board and a code, or null.
  virtual TRvsRecord* FindSecurity(const QString& board, const QString& code) = 0;
  // The market the board trades on; mktNone when the board is unknown.
  virtual TRvsMarketType BoardMarket(const QString& board) = 0;
};

// The caller's dialogs: a question answered with a modal result (kAnswerYes ...), and a
// message. The parent stands for the window that owns them.
using TUlsoImportQuestion = std::function<int(void* parent, const QString& text)>;
using TUlsoImportMessage = std::function<void(void* parent, const QString& text)>;

class TRvsUlsoImporter : public TRvsTextImporter {
 public:
  TRvsUlsoImporter(TRvsTable* aTable, IUlsoSecurities* aMarket,
                   IProgressIndicator* progress = nullptr);

  TRvsImportResult LoadFromFile(void* aPopupParent, const QString& aFileName,
                                const QString& aPrompt, TRvsMarketType aMarketType,
                                TRvsImportMode aImportMode = imNormal,
                                TRvsImportOptions aOptions = {},
                                const InterfacePtr<IRvsTextImporter>& aLoader = {});
  TRvsImportResult LoadFromBytes(void* aPopupParent, const QByteArray& bytes,
                                 const QString& aFileName, const QString& aPrompt,
                                 TRvsMarketType aMarketType, TRvsImportMode aImportMode = imNormal,
                                 TRvsImportOptions aOptions = {},
                                 const InterfacePtr<IRvsTextImporter>& aLoader = {});

  TRvsMarketType MarketType() const { return fMarketType; }

  TUlsoImportQuestion OnQuestion;
  TUlsoImportMessage OnMessage;

 protected:
  void CheckHeader(TRvsImportOptions options) override;
  void BeginRecord(TRvsRecord* row) override;
  void EndColumn(TRvsColumn* column, TRvsRecord* row) override;
  void EndRecord(TRvsRecord* row) override;
  int AskContinue(const QString& message) override;
  void LoadFinished(TRvsImportResult result) override;

  IUlsoSecurities* fMarket;
  TRvsColumn* fMarketColumn = nullptr;
  TRvsMarketType fMarketType = mktAnything;
  TRvsColumn* fBoardColumn = nullptr;
  TRvsColumn* fCodeColumn = nullptr;
  void* fPopupParent = nullptr;
};
