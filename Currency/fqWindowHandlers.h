#pragma once
// The enabling rules of the query and table actions that read only the active table window
// of the desktop: order information, price limits, saving to an order packet, user
// permissions, settlement codes and positions by security; and the preparation that keeps
// one order of each transfer pair marked for a packet. The rules themselves are those of
// fqTableHandlers; this unit takes their facts from the active window. Also the commands
// that start from the active window: the bank-account filter by its current record, the
// security description focused on its security, and the default desktop page. GUI thread
// only.

#include "Currency/fqOrderActions.h"
#include "Currency/fqTableHandlers.h"

#include <functional>

class IRvsBrowser;
class TfmMain;
class TRvsCustomTable;
class TRvsRecord;
struct TMainFormHandlers;

// The facts of the active window the rules read: its code, whether it has a current record,
// and the rows selected (the marked ones, else the current row alone).
TActiveWindowFacts ActiveWindowFactsOf(const TActiveWindow& window);

// Adds the update handlers of this unit; `source` gives the active window (empty: the
// desktop's active child).
void AddWindowHandlers(TfmMain& form, TMainFormHandlers& handlers, TActiveWindowSource source = {});
// Whether the firm of `firm` (its "FIRMID") has a row in the firm-relations table
// `relations`; false without that table or a firm.
bool FirmHasRelation(TRvsCustomTable* relations, TRvsRecord* firm);

// How a table window focuses the row of its view's index `row`, keeping the focused column:
// the window layer's part, installed once at start-up. Without it the security description
// opens where its window stands.
using TBrowserRowFocus = std::function<void(IRvsBrowser& browser, int row)>;
void SetBrowserRowFocus(TBrowserRowFocus focus);

// The names AddWindowHandlers binds.
const QStringList& WindowHandlerNames();
