#pragma once
// The main window's lookup of the security behind whatever the user looks at: a board and
// a code, a record of any table with "SECBOARD" and "SECCODE", or a parameter list; and
// where a selection of securities came from.
//
// The lookup reads the market's securities table, its index table (when the market has
// one) and the search results of the main store ("SYS_SEARCHRESULTS"), whose "LOCATION"
// marks rows found on the exchange's information web service with "2" or "3".

#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsTypes.h"

#include <QString>

#include <cstdint>

class TRvsParams;
class TRvsRecord;
class TRvsTable;
class TTarvoIface;

enum TFindSecurityOption : uint8_t {
  fsoIndexes, // also the market's index table
  fsoQmv,     // also the search results
  fsoButRvs,  // not the market's tables; only search rows found on the web service
};
using TFindSecurityOptions = TRvsSet<TFindSecurityOption, uint8_t>;

enum TSecuritiesSourceItem : uint8_t { ssFoundInWeb, ssFoundInRvs, ssSingleRec, ssMultipleRec };
using TSecuritiesSource = TRvsSet<TSecuritiesSourceItem, uint8_t>;

class TSecurityLookup {
 public:
  // The market's securities and index tables are searched by their keys; the search results
  // (not keyed) by their board and code. Either may be null: it is then not searched.
  TSecurityLookup(TTarvoIface* market, TRvsTable* searchResults)
      : fMarket(market), fSearchResults(searchResults) {}

  TRvsRecord* Find(const QString& board, const QString& code, TFindSecurityOptions options) const;
  // A record of the securities table (with fsoIndexes also of the index table) is its own
  // security; any other record is looked up by its "SECBOARD" and "SECCODE".
  TRvsRecord* Find(TRvsRecord* record, TFindSecurityOptions options) const;
  // "SECBOARD" and "SECCODE" as text, both non-empty.
  TRvsRecord* Find(const TRvsParams* params, TFindSecurityOptions options) const;

 private:
  TTarvoIface* fMarket;
  TRvsTable* fSearchResults;
};

// Where the rows of a browser came from: nothing without a current record; one or several
// selected rows; found on the web ("LOCATION" "2" of a found-securities row) or in the
// market's tables.
TSecuritiesSource SecuritiesSource(bool hasCurrentRecord, int selectedCount,
                                   bool showsFoundSecurities, const Variant& location);
