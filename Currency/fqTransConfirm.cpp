/*
 * Captions and values of the confirmation list are refined here, and the two overrides share the
 * remembered side. The constructor seeds that side from the parameters, FieldValueText replaces it
 * when it meets BUYSELL, and FieldCaption turns it into the wording of the two account fields.
 * Whatever has no special case keeps the inherited text.
 */
#include "Currency/fqTransConfirm.h"

#include "Core/Session/zoTarvoIface.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"

QString TransferPositionPrompt(QChar side) {
  const auto text = [](QStringView key, const QString& defaultText) {
    return Translator().Translate(u"TransTransfer", key, defaultText);
  };
  // The sentence and its verb are translated separately, so a translation of Position has to keep
  // the %s where the verb goes.
  const QString position = text(u"Position", QStringLiteral("Position to %s"));
  if (side == u'B')
    return QString(position).replace(QStringLiteral("%s"),
                                     text(u"Assignment", QStringLiteral("assign to")));
  if (side == u'S')
    return QString(position).replace(QStringLiteral("%s"),
                                     text(u"Withdrawal", QStringLiteral("withdraw")));
  return QString();
}

// The transaction name is compared with exact case, unlike the field names below.
TTransConfirmFieldsFQ::TTransConfirmFieldsFQ(TTarvoMessage* transaction, bool namesInsteadOfIds,
                                             const QString& transactionName,
                                             const TRvsParams* params, bool administrator,
                                             TFirmNameLookup firmName)
    : TTransConfirmFields(transaction, namesInsteadOfIds),
      fComplex(transactionName == u"COMPLEX_TRANSFER" || transactionName == u"COMPLEX_NEGDEAL" ||
               transactionName == u"COMPLEX_NEGDEAL_SWAP"),
      fAdministrator(administrator), fFirmName(std::move(firmName)) {
  // Without parameters the side stays empty and the counterparty firm counts as hidden, so
  // captions start from "S".
  if (!params)
    return;
  if (const TRvsParam* side = params->Find(QStringLiteral("BUYSELL")))
    fBuySell = VarToStr(side->Value()).trimmed();
  const TRvsParam* counterparty = params->Find(QStringLiteral("CPFIRMID"));
  fCpFirmVisible = counterparty && counterparty->Visible();
}

QString TTransConfirmFieldsFQ::FieldCaption(const QString& defaultText, TTarvoField* field) {
  if (fComplex && field) {
    // The visible counterparty firm only supplies a fallback; a remembered "B" or "S" overrides
    // it. With "S" remembered, ACCOUNT gets the withdrawal wording and CPACCOUNT the assignment
    // wording, even if CPFIRMID is visible.
    QChar side = fCpFirmVisible ? u'B' : u'S';
    if (fBuySell == u"B" || fBuySell == u"S")
      side = fBuySell.at(0);
    const QChar other = side == u'B' ? u'S' : u'B';
    QString caption;
    if (field->Name().compare(u"ACCOUNT", Qt::CaseInsensitive) == 0)
      caption = TransferPositionPrompt(side);
    else if (field->Name().compare(u"CPACCOUNT", Qt::CaseInsensitive) == 0)
      caption = TransferPositionPrompt(other);
    if (!caption.isEmpty())
      return caption;
  }
  return TTransConfirmFields::FieldCaption(defaultText, field);
}

QString TTransConfirmFieldsFQ::FieldValueText(TTarvoField* field, const TRvsParam& param,
                                              const Variant& value) {
  // Captions asked for after this call follow the new side; those already returned do not change.
  if (field && field->Name().compare(u"BUYSELL", Qt::CaseInsensitive) == 0)
    fBuySell = VarToStr(value).trimmed();
  QString text = TTransConfirmFields::FieldValueText(field, param, value);
  if (fAdministrator && fFirmName && Transaction() && field &&
      field->Name().compare(u"USERFIRMID", Qt::CaseInsensitive) == 0) {
    // The lookup gets the raw value, not the display text, which may already differ from it. A
    // text "X" with the name "Second Bank" becomes "X;Second Bank"; an unknown firm leaves "X".
    const QString name = fFirmName(VarToStr(value).trimmed());
    if (!name.isEmpty())
      text += u';' + name;
  }
  return text;
}
