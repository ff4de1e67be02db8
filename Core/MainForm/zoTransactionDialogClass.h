#pragma once
// The family of registered transaction dialog classes: a transaction dialog registers a
// description of this family under the transaction's name (optionally followed by a
// market's suffix), and the main window finds it by that name when a request asks for the
// dialog.

#include "Platform/Rtl/ClassRegistry.h"
#include "libraries/Rvs/Source/Data/RvsMarkets.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class TRvsParams;
class TRvsStore;

class TTransactionDialogClass : public TRegisteredClass {
 public:
  // The modal result of a dialog shown without modality: it stays open after Show returns.
  static constexpr int kShownNonModal = 15;

  // Creates the dialog over `store` (or finds its open copy) with `params` as its parameters
  // and shows it: modally when IsModal says so, else without modality; `caption` replaces
  // the dialog's caption when not empty. The modal result, or kShownNonModal.
  virtual int Show(TRvsStore* store, const TRvsParams& params, const QString& caption) = 0;
  // The class functions: whether the dialog opens modally in a mode (0: entering a new
  // transaction), and its class options (bit 0 up to five instances, bit 1 blended when
  // inactive, bit 2 asynchronous transactions, bit 3 always confirmed).
  virtual bool IsModal(int mode = 0) const {
    (void)mode;
    return true;
  }
  virtual uint32_t ClassOptions() const { return 0; }
  // The server transaction the dialog sends; empty when it sends none of its own, and then
  // its actions need no transaction of the interface.
  virtual QString TransactionName() const { return {}; }
};

// An open transaction dialog as the main window sees it: its market and its enabled state.
class IOpenTransactionDialog {
 public:
  virtual TRvsMarketType DialogMarket() const = 0;
  virtual void SetDialogEnabled(bool enabled) = 0;

 protected:
  ~IOpenTransactionDialog() = default;
};

// The transaction dialogs alive, in the order they were made; each enters at its making and
// leaves as it goes. GUI thread only.
inline std::vector<IOpenTransactionDialog*>& OpenTransactionDialogs() {
  static std::vector<IOpenTransactionDialog*> dialogs;
  return dialogs;
}
inline void AddOpenTransactionDialog(IOpenTransactionDialog* dialog) {
  OpenTransactionDialogs().push_back(dialog);
}
inline void RemoveOpenTransactionDialog(IOpenTransactionDialog* dialog) {
  auto& dialogs = OpenTransactionDialogs();
  dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog), dialogs.end());
}
