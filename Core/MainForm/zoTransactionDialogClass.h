#pragma once
// The family of registered transaction dialog classes: a transaction dialog registers a
// description of this family under the transaction's name (optionally followed by a
// market's suffix), and the main window finds it by that name when a request asks for the
// dialog.

#include "Platform/Rtl/ClassRegistry.h"

class TRvsParams;
class TRvsStore;

class TTransactionDialogClass : public TRegisteredClass {
 public:
  // Creates the dialog over `store` with `params` as its parameters and shows it modally;
  // `caption` replaces the dialog's caption when not empty. The modal result.
  virtual int Show(TRvsStore* store, const TRvsParams& params, const QString& caption) = 0;
  // The server transaction the dialog sends; empty when it sends none of its own, and then
  // its actions need no transaction of the interface.
  virtual QString TransactionName() const { return {}; }
};
