#pragma once
// TdlgTransConfirmationFQ: the confirmation window of the currency edition, asked before a
// transaction is sent, with the edition's captions and texts (fqTransConfirm.h).

#include "Core/TransDialogs/zoTransConfirmDialog.h"
#include "Currency/fqTransConfirm.h"

class TdlgTransConfirmationFQ : public TdlgTransConfirmation {
  Q_OBJECT

 public:
  explicit TdlgTransConfirmationFQ(QWidget* popupParent = nullptr)
      : TdlgTransConfirmation(popupParent) {}

  // The edition's list of the transaction's parameters: the main window's administrator
  // test and its user-to-firm lookup decide the firm names.
  static std::unique_ptr<TTransConfirmFieldsFQ> MakeFields(const QString& transactionName,
                                                           const TRvsParams* params);
  // As TdlgTransConfirmation::Confirm, over the edition's list.
  static bool Confirm(QWidget* popupParent, const QString& action, const QString& transactionName,
                      const TRvsParams* params, TConfirmFlags flags,
                      const QString& detail = QString());
};

// From now on the transaction dialogs confirm through TdlgTransConfirmationFQ.
void RegisterCurrencyTransConfirmDialog();
