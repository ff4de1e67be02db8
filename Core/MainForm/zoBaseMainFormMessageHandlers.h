#pragma once
// The catalogue's drawing handlers of the exchange's text messages and of the transaction
// log: a message of the session's own user in the colours of "SentMessages" (whichever
// workstation sent it), a message the last refresh changed in bold, an empty "TOEXCHANGE" cell
// without text, a failed transaction in the colours of "Errors". GUI thread only.

struct TMainFormHandlers;
class TfmBaseMain;

// Adds BCMessagesFormat, BCMessagesGetText and TransLogFormat; `form` outlives the handlers
// (they read its session's user when they draw).
void AddMessageHandlers(TfmBaseMain& form, TMainFormHandlers& handlers);
