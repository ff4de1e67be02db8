#pragma once
// The currency edition's refinement of the confirmation list: the two account fields of the
// complex transactions are captioned by the transaction's side, and an administrator sees the
// firm's name beside a user firm.

#include "Core/TransDialogs/zoTransConfirm.h"

#include <QChar>
#include <QString>
#include <functional>

// The transfer dialog's caption of the account of a side: "Position to assign to" for "B",
// "Position to withdraw" for "S", empty for anything else (pack section "TransTransfer", keys
// "Position", "Assignment", "Withdrawal").
QString TransferPositionPrompt(QChar side);

class TTransConfirmFieldsFQ : public TTransConfirmFields {
 public:
  // The name of the firm of a user firm; empty when unknown.
  using TFirmNameLookup = std::function<QString(const QString& userFirm)>;

  // `administrator`: the main window's administrator test; `firmName` may be empty.
  TTransConfirmFieldsFQ(TTarvoMessage* transaction, bool namesInsteadOfIds,
                        const QString& transactionName, const TRvsParams* params,
                        bool administrator, TFirmNameLookup firmName);

 protected:
  QString FieldCaption(const QString& defaultText, TTarvoField* field) override;
  QString FieldValueText(TTarvoField* field, const TRvsParam& param, const Variant& value) override;

 private:
  bool fComplex;
  // The remembered BUYSELL value.
  QString fBuySell;
  bool fCpFirmVisible = false;
  bool fAdministrator;
  TFirmNameLookup fFirmName;
};
