#pragma once
// A dialog model's class in the class registry: the main window opens it by its name (the
// eoDialog request, the edition's actions) through TTransactionDialogClass.

#include "Core/MainForm/zoTransactionDialogClass.h"

#include <memory>

class TTransDialogMeta;

class TTransDialogClass : public TTransactionDialogClass {
 public:
  explicit TTransDialogClass(std::shared_ptr<const TTransDialogMeta> meta);

  QString ClassName() const override;
  QString TransactionName() const override;
  bool IsModal(int mode = 0) const override;
  uint32_t ClassOptions() const override;
  // Creates or reuses the dialog with the main window as its owner and the window's current
  // market, shows the parameters and shows it; a dialog that did not stay open is freed.
  int Show(TRvsStore* store, const TRvsParams& params, const QString& caption) override;

  const TTransDialogMeta& Meta() const { return *fMeta; }

 private:
  std::shared_ptr<const TTransDialogMeta> fMeta;
};

// Registers the class of `meta` under its class name.
void RegisterTransDialogClass(std::shared_ptr<const TTransDialogMeta> meta);
