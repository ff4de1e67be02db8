#pragma once
// Types shared by the transaction dialogs, their frames and the confirmation.

#include <QFlags>

// What a transaction dialog is opened for.
enum TDialogMode {
  dmEnter,  // a new transaction
  dmEdit,   // change an existing one
  dmAccept, // accept a counterparty's
  dmCpEdit, // withdraw the counterparty's deal and enter a new one
  dmPacket, // gather an entry for an order packet instead of sending
  dmAmend,  // amend an order
};

// How the confirmation before sending behaves; handed unchanged from the dialog to the
// confirmation.
enum TConfirmFlag {
  cfForce = 1 << 0,
  cfBreak = 1 << 1,
  cfConfirm = 1 << 2,
  cfAlways = 1 << 3,
  cfNever = 1 << 4,
};
Q_DECLARE_FLAGS(TConfirmFlags, TConfirmFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TConfirmFlags)

// How strictly a frame's value is required.
enum TRequireValue {
  rvAny,
  rvNotNull,
  rvNotNullOrZero,
};

// The order in which a dialog walks its frames.
enum TIterationOrder {
  ioCreate,   // children in creation order
  ioTabOrder, // the container's tab order
};
