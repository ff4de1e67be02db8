#pragma once
// A table window for the filter widgets' tests: TRADES with a text, a number, a date, a flag
// and a firm column (a foreign key into FIRMS), over a real store.

#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/Core/Filters/FakeFilterBrowser.h"

#include <QString>
#include <memory>

class FilterFormsFixture {
 public:
  explicit FilterFormsFixture(int firms = 4) : fStore("S") {
    Firms = fStore.Tables()->Add("FIRMS");
    Firms->SetCaption(QStringLiteral("Firms"));
    Firms->Columns()->Add("FIRMID", dtString)->SetLength(12);
    Firms->Columns()->Add("NAME", dtString);
    for (int i = 0; i < firms; ++i)
      Firms->Records()->Add({Variant(QStringLiteral("MC%1").arg(i, 5, 10, QLatin1Char('0'))),
                             Variant(QStringLiteral("Firm %1").arg(i))});
    Trades = fStore.Tables()->Add("TRADES");
    TRvsTableColumnList* columns = Trades->Columns();
    columns->Add("SECCODE", dtString)->SetLength(12);
    columns->Add("QTY", dtInteger);
    columns->Add("TRADEDATE", dtDate);
    columns->Add("ISBUY", dtBoolean);
    columns->Add("FIRM", "FIRMS", "FIRMID");
    Browser = std::make_unique<TFakeFilterBrowser>(Trades);
  }

  TRvsColumn* Column(const char* name) const {
    return Trades->Columns()->FindColumn(QString::fromLatin1(name));
  }
  TRvsFilter* Filter() const { return Browser->GetFilter(); }
  // A condition in force in the window's filter.
  TRvsParam* AddCondition(const char* name, const Variant& value, TRvsRelation relation) {
    TRvsParam* param = Filter()->Params()->Add(QString::fromLatin1(name), value);
    param->SetRelation(relation);
    Filter()->SetActive(true);
    return param;
  }

  TRvsStore fStore;
  TRvsTable* Firms;
  TRvsTable* Trades;
  std::unique_ptr<TFakeFilterBrowser> Browser;
};
