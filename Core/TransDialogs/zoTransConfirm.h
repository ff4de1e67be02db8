#pragma once
// The rules of the confirmation asked before a transaction is sent and of the read-only view
// of a transaction's parameters, without a window: whether the question is asked, its text
// and picture, the list of parameters with the captions and enumeration texts of the
// interface model, and the one-line description of a transaction that other windows show.
// GUI thread only (the interface model lives there).

#include "Core/TransDialogs/zoTransTypes.h"

#include <QChar>
#include <QString>

#include <vector>

class TRvsParam;
class TRvsParams;
class TTarvoField;
class TTarvoMessage;
class Variant;

// Whether the question is shown. Of cfForce, cfConfirm, cfAlways and cfNever: cfAlways alone
// asks, cfNever alone does not; any other combination asks when every transaction is to be
// confirmed (`confirmAll`, the trading profile's setting) or cfForce is set.
bool ConfirmationWanted(TConfirmFlags flags, bool confirmAll);

// The pictures of the question: a plain question, and a forced one.
inline constexpr int kConfirmQuestionImage = 2;
inline constexpr int kConfirmForcedImage = 3;
// kConfirmForcedImage when, of cfForce, cfBreak and cfConfirm, only cfForce is set.
int ConfirmationImage(TConfirmFlags flags);

// The question for an action ("enter", "withdraw order #12"): without parameters (none or an
// empty list) "Do you really want to %s?", else "... with the following parameters?"; keyed
// texts of section "Consts".
QString ConfirmationQuestion(const QString& action, const TRvsParams* params);

// One line of the parameter list: the caption on the left, the value on the right.
struct TConfirmLine {
  QString Caption;
  QString Value;
};

// Lines after which the list shows one "..." and nothing more.
inline constexpr int kMaxConfirmLines = 101;
// What a secret value shows as.
inline constexpr char16_t kMaskedValue[] = u"****";

// The parameter list of a transaction. Every visible and enabled parameter gets a line in the
// list's order: a parameter the transaction has a field for with the field's caption and
// value text, any other with its name and raw value. A secret parameter (IsSecretParamName)
// always shows "****". The edition's confirmation refines captions and value texts.
class TTransConfirmFields {
 public:
  // `transaction`: the transaction in the interface model, or null when it is unknown there;
  // `namesInsteadOfIds`: the profile shows firms by name ("ShowCpFirmName").
  TTransConfirmFields(TTarvoMessage* transaction, bool namesInsteadOfIds);
  virtual ~TTransConfirmFields() = default;
  TTransConfirmFields(const TTransConfirmFields&) = delete;
  TTransConfirmFields& operator=(const TTransConfirmFields&) = delete;

  // The lines of `params` (none for null or an empty list), replacing earlier ones.
  void FillFields(const QString& transactionName, const TRvsParams* params);
  const std::vector<TConfirmLine>& Lines() const { return fLines; }
  // The side of the transaction ("B", "S" or none) after FillFields.
  QChar Side() const { return fSide; }
  TTarvoMessage* Transaction() const { return fTransaction; }

 protected:
  // The line of a parameter the transaction has `field` for; true when it was added.
  virtual bool FieldLine(TTarvoField* field, const TRvsParam& param);
  // The line of a parameter the transaction has no field for: its name and raw value.
  virtual bool ParamLine(const TRvsParam& param);
  // The field's caption, or `defaultText` without a field or caption.
  virtual QString FieldCaption(const QString& defaultText, TTarvoField* field);
  // The value as a user reads it: the field's enumeration or lookup text, else the value.
  virtual QString FieldValueText(TTarvoField* field, const TRvsParam& param, const Variant& value);
  // The side the picture and colours follow: a complex negotiated deal without a side sells.
  virtual QChar EffectiveBuySell(const QString& transactionName, QChar side);
  // Appends a line; past kMaxConfirmLines one "..." stands for the rest.
  void AddLine(const QString& caption, const QString& value);
  int Decimals() const { return fDecimals; }
  bool NamesInsteadOfIds() const { return fNamesInsteadOfIds; }

 private:
  TTarvoMessage* fTransaction;
  bool fNamesInsteadOfIds;
  int fDecimals = -1;
  QChar fSide;
  std::vector<TConfirmLine> fLines;
};

// The one-line description of a transaction from the parameters present and known to it:
// the number, side and quantity, security and board, price (with its condition), settle
// code, account, counterparty, trader, urgency and message parts, in that order, with "..."
// when the transaction has more visible parameters than these. Empty without a transaction.
QString DescribeTransaction(TTarvoMessage* transaction, const TRvsParams& params,
                            bool namesInsteadOfIds);

// The transaction of the session facade's trading model by name (a session code may lead it);
// null without a facade, a model or such a transaction.
TTarvoMessage* FindConfirmTransaction(const QString& name);
// DescribeTransaction over the facade's model, with the profile's "ShowCpFirmName".
QString DescribeTransaction(const QString& transactionName, const TRvsParams& params);

// The renderers describe logged transactions through DescribeTransaction from now on.
void RegisterTransactionDescriber();

// The trading profile's "ConfirmTransactions" and "ShowCpFirmName" (true without a profile).
bool ProfileConfirmsTransactions();
bool ProfileNamesInsteadOfIds();
