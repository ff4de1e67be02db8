#pragma once
// The main window's rules for the exchange's text messages (the table "BCMESSAGES") and for
// the marks that follow the window title, without widgets: how a message row is drawn, which
// cells show no text, when a reply is addressed to nobody, and the caption suffix.

#include "Platform/Rtl/Variant.h"

#include <QString>
#include <cstdint>

class TRvsRecord;

// The fore colour of a row that holds only a part of a long message.
inline constexpr uint32_t kLongMessagePartColor = 0xFF808080u;

struct TBCMessageRow {
  // "FROMUSER" of the row.
  QString FromUser;
  // The last refresh changed the row.
  bool ChangedByLastRefresh = false;
  // The row holds only a part of a long message (messages that arrive in parts).
  bool PartOfLongMessage = false;
  bool Focused = false;
};

struct TBCMessageLook {
  // The colours of the entry "SentMessages".
  bool Sent = false;
  bool Bold = false;
  // The grey fore colour of a part of a long message.
  bool Grey = false;
  bool operator==(const TBCMessageLook&) const = default;
};

// A message of the session's own user is drawn as sent, whichever workstation sent it;
// `allowLongMessages` is the interface option for messages that arrive in parts, and
// `sentHasForeColor` whether the "SentMessages" entry gives a fore colour of its own.
TBCMessageLook BCMessageLook(const TBCMessageRow& row, const QString& userId,
                             bool allowLongMessages, bool sentHasForeColor);

// A "TOEXCHANGE" cell without a value shows no text.
bool BCMessageCellHidesText(const QString& fieldName, const Variant& value);

// A message to all participants: neither "TOUSER" nor "TOFIRM" is set; a reply to it is
// addressed to nobody.
bool BCMessageToAll(const TRvsRecord* row);

// A transaction-log row of a failed transaction ("STATUS" "N"): drawn in the colours of
// "Errors".
bool TransLogRowFailed(const TRvsRecord* row);

struct TCaptionSuffixFacts {
  bool SessionOpen = false;
  bool TestBuild = false;
  // The server information marks the trading system as a test system.
  bool TestSystem = false;
  bool Demo = false;
  bool Offline = false;
};

// The marks after the application title, each beginning with a blank: test or production
// data (while a session is open, never in a test build), demo mode, offline mode.
QString CaptionSuffix(const TCaptionSuffixFacts& facts);
