/*
 * Decides whether a transaction needs a confirmation and builds the texts for it: the question,
 * the caption and value lines, and a one-line description. Lines and description both turn values
 * into text through ParamValueText and mask secret parameters. The description reads parameters
 * through a TDescription, which remembers the ones it used, so that an ellipsis can mark what was
 * left out. Profile settings fall back to true when no profile is available.
 */
#include "Core/TransDialogs/zoTransConfirm.h"

#include "Base/zoKQSettings.h"
#include "Core/Renderers/kqRvsFormat.h"
#include "Core/Session/zoTarvoIface.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SecretNames.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Evaluator/Fixed.h"
#include "libraries/TarvoLocale/Source/Translate.h"

#include <QStringList>

namespace {

QString Tr(QStringView key, const QString& defaultText) {
  return Translator().Translate(u"Consts", key, defaultText);
}

bool HasParams(const TRvsParams* params) {
  return params && params->Count() > 0;
}

bool HasValue(const Variant& value) {
  return !value.IsEmpty() && !value.IsNull();
}

// A value on one line: line breaks become blanks.
QString OneLine(QString text) {
  // The pair goes first, so that a CR LF becomes one blank and not two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text;
}

bool IsFirmField(const QString& name) {
  return name.compare(QLatin1String("CPFIRMID"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("FIRMID"), Qt::CaseInsensitive) == 0;
}

// The text of one value through the field: its enumeration or lookup text where it has one.
QString LookupText(const TTarvoField* field, const Variant& value, int decimals) {
  if (field && (field->Enumeration || field->Lookup)) {
    // An empty lookup result falls through to the plain value, so a code unknown to the lookup
    // still shows.
    QString text = field->LookupValue(value, decimals);
    if (!text.isEmpty())
      return text;
  }
  return VarToStr(value);
}

// The value text of a parameter: each of a list of values through the field, joined by "; ".
QString ParamValueText(const TTarvoField* field, const TRvsParam& param, const Variant& value,
                       int decimals) {
  const TRvsValues* items = param.Items();
  // A filled item list takes precedence over `value`, which is then not read.
  if (items && items->Count() > 0) {
    QStringList texts;
    for (int i = 0; i < items->Count(); ++i)
      texts << LookupText(field, items->Items(i)->Value(), decimals);
    return texts.join(QStringLiteral("; "));
  }
  return LookupText(field, value, decimals);
}

// A value that raises on conversion counts as non-zero, so the description shows it instead of
// dropping it.
bool IsZeroValue(const Variant& value) {
  try {
    return FixedIsZero(VarToFixed(value));
  } catch (const Exception&) {
    return false;
  }
}

// The describer's view of the parameters: those present and known to the transaction.
class TDescription {
 public:
  // `transaction` must not be null, as it is used at once for the decimals. The parameters are
  // held by reference and must outlive this object.
  TDescription(TTarvoMessage* transaction, const TRvsParams& params, bool namesInsteadOfIds)
      : fTransaction(transaction), fParams(params), fNamesInsteadOfIds(namesInsteadOfIds),
        fDecimals(transaction->GetDecimalsForParams(&params)) {}

  // A parameter counts as present only if it exists, has a value and names an input field of the
  // transaction. Visibility does not matter here, so a hidden parameter can still appear in the
  // text.
  const TRvsParam* Present(const char* name) const {
    const QString key = QString::fromLatin1(name);
    const TRvsParam* param = fParams.Find(key);
    if (!param || !HasValue(param->Value()) || !fTransaction->Input.FindField(key))
      return nullptr;
    return param;
  }
  // Asking does not count the parameter as used; only Text and Raw do.
  bool Has(const char* name) const { return Present(name) != nullptr; }
  // The value text of a present parameter, counted as used; empty when it is not present.
  QString Text(const char* name) {
    const TRvsParam* param = Present(name);
    if (!param)
      return {};
    Use(param);
    // The mask is returned before any lookup, so the value of a secret parameter never reaches the
    // text.
    if (IsSecretParamName(param->Name()))
      return QString::fromUtf16(kMaskedValue);
    return ParamValueText(fTransaction->Input.FindField(param->Name()), *param, param->Value(),
                          fDecimals);
  }
  QString Raw(const char* name) {
    const TRvsParam* param = Present(name);
    if (!param)
      return {};
    Use(param);
    return IsSecretParamName(param->Name()) ? QString::fromUtf16(kMaskedValue)
                                            : VarToStr(param->Value());
  }
  // "%s " for a present parameter.
  void Append(QString& out, const char* name) {
    if (Has(name))
      out += Text(name) + u' ';
  }
  // The first present of `names`, in the given form.
  void AppendFirst(QString& out, std::initializer_list<const char*> names, const QString& form) {
    // Later names that are also present stay unused, so if visible they lead to the closing "..."
    // unless another step reads them.
    for (const char* name : names)
      if (Has(name)) {
        out += Format(form, Text(name));
        return;
      }
  }
  // Visible parameters known to the transaction beyond those the description used.
  bool MoreVisible() const {
    // This applies the same conditions that Present and Use put on the used list, so comparing the
    // two counts is enough: five known parameters with four used means one was left out.
    int known = 0;
    for (int i = 0; i < fParams.Count(); ++i) {
      const TRvsParam* param = fParams.Items(i);
      if (param->Visible() && HasValue(param->Value()) &&
          fTransaction->Input.FindField(param->Name()))
        ++known;
    }
    return known > int(fUsed.size());
  }
  bool NamesInsteadOfIds() const { return fNamesInsteadOfIds; }

 private:
  void Use(const TRvsParam* param) {
    // Each parameter is stored once, since a double entry would raise the used count and hide a
    // leftover one. Invisible ones are skipped because MoreVisible does not count them either.
    if (param->Visible() && std::find(fUsed.begin(), fUsed.end(), param) == fUsed.end())
      fUsed.push_back(param);
  }

  TTarvoMessage* fTransaction;
  const TRvsParams& fParams;
  bool fNamesInsteadOfIds;
  int fDecimals;
  std::vector<const TRvsParam*> fUsed;
};

} // namespace

// cfAlways and cfNever decide only when they stand alone among the four flags. cfNever together
// with cfForce still asks, and cfNever together with cfConfirm leaves the decision to
// `confirmAll`.
bool ConfirmationWanted(TConfirmFlags flags, bool confirmAll) {
  const TConfirmFlags asked = flags & (cfForce | cfConfirm | cfAlways | cfNever);
  if (asked == cfAlways)
    return true;
  if (asked == cfNever)
    return false;
  return confirmAll || flags.testFlag(cfForce);
}

// The forced image needs cfForce without cfBreak and cfConfirm; every other combination gets the
// question image.
int ConfirmationImage(TConfirmFlags flags) {
  return (flags & (cfForce | cfBreak | cfConfirm)) == cfForce ? kConfirmForcedImage
                                                              : kConfirmQuestionImage;
}

QString ConfirmationQuestion(const QString& action, const TRvsParams* params) {
  const QString text =
      HasParams(params)
          ? Tr(u"ConfirmWithParams",
               QStringLiteral("Do you really want to %s with the following parameters?"))
          : Tr(u"ConfirmNoParams", QStringLiteral("Do you really want to %s?"));
  return Format(text, action);
}

// ----- The parameter list ---------------------------------------------------------------------

TTransConfirmFields::TTransConfirmFields(TTarvoMessage* transaction, bool namesInsteadOfIds)
    : fTransaction(transaction), fNamesInsteadOfIds(namesInsteadOfIds) {}

// Rebuilds the lines from scratch, so the object can be filled again; null or empty parameters
// leave no lines and no side.
void TTransConfirmFields::FillFields(const QString& transactionName, const TRvsParams* params) {
  fLines.clear();
  fSide = QChar();
  if (!HasParams(params))
    return;
  // Only the first letter counts, after trimming and upper-casing: " buy" gives B. A blank value
  // leaves the side null for EffectiveBuySell to fill.
  if (const TRvsParam* side = params->Find(QStringLiteral("BUYSELL"))) {
    const QString text = VarToStr(side->Value()).trimmed().toUpper();
    if (!text.isEmpty())
      fSide = text.at(0);
  }
  fSide = EffectiveBuySell(transactionName, fSide);
  // Must be set before the loop, because FieldValueText formats each value with it.
  fDecimals = fTransaction ? fTransaction->GetDecimalsForParams(params) : -1;
  for (int i = 0; i < params->Count(); ++i) {
    const TRvsParam* param = params->Items(i);
    if (!param->Visible() || !param->Enabled())
      continue;
    TTarvoField* field = fTransaction ? fTransaction->Input.FindField(param->Name()) : nullptr;
    if (field)
      FieldLine(field, *param);
    else
      ParamLine(*param);
  }
}

bool TTransConfirmFields::FieldLine(TTarvoField* field, const TRvsParam& param) {
  QString value;
  // The secret test comes first so that neither the firm branch nor a lookup can show the value.
  // Firm fields then show the raw id unless names are wanted.
  if (IsSecretParamName(param.Name()))
    value = QString::fromUtf16(kMaskedValue);
  else if (!fNamesInsteadOfIds && IsFirmField(field->Name()))
    value = VarToStr(param.Value());
  else
    value = FieldValueText(field, param, param.Value());
  AddLine(FieldCaption(param.Name(), field), value);
  return true;
}

bool TTransConfirmFields::ParamLine(const TRvsParam& param) {
  // Without a field there is neither caption nor lookup, so the parameter's own name and plain
  // value are shown.
  AddLine(param.Name(), IsSecretParamName(param.Name()) ? QString::fromUtf16(kMaskedValue)
                                                        : VarToStr(param.Value()));
  return true;
}

QString TTransConfirmFields::FieldCaption(const QString& defaultText, TTarvoField* field) {
  return field && !field->Caption().isEmpty() ? field->Caption() : defaultText;
}

QString TTransConfirmFields::FieldValueText(TTarvoField* field, const TRvsParam& param,
                                            const Variant& value) {
  return ParamValueText(field, param, value, fDecimals);
}

// A side that was given is kept; only a missing one becomes S, and only for names with this ending
// in any letter case.
QChar TTransConfirmFields::EffectiveBuySell(const QString& transactionName, QChar side) {
  if (side.isNull() &&
      transactionName.endsWith(QLatin1String("COMPLEX_NEGDEAL"), Qt::CaseInsensitive))
    return u'S';
  return side;
}

// The first kMaxConfirmLines calls store their lines, the next one stores "..." in place of its
// own, and later calls do nothing. The list thus holds at most kMaxConfirmLines + 1 lines.
void TTransConfirmFields::AddLine(const QString& caption, const QString& value) {
  const int count = int(fLines.size());
  if (count > kMaxConfirmLines)
    return;
  if (count == kMaxConfirmLines)
    fLines.push_back({QStringLiteral("..."), QString()});
  else
    fLines.push_back({caption, OneLine(value)});
}

// ----- The description ------------------------------------------------------------------------

QString DescribeTransaction(TTarvoMessage* transaction, const TRvsParams& params,
                            bool namesInsteadOfIds) {
  if (!transaction)
    return {};
  TDescription d(transaction, params, namesInsteadOfIds);
  QString out;
  d.AppendFirst(out, {"ORDERNO", "QUOTENO", "DEALNO", "REPORTNO", "CPREPORTNO", "TRADENO"},
                QStringLiteral("\u2116 %s "));
  d.Append(out, "BUYSELL");
  d.Append(out, "QUANTITY");
  // Board B1 with code X gives "B1:X "; without a code it gives "B1 ".
  if (d.Has("SECBOARD"))
    out += d.Text("SECBOARD") + (d.Has("SECCODE") ? u':' : u' ');
  d.Append(out, "SECCODE");
  d.Append(out, "BOARDID");
  // A zero price is left out of the text but not hidden: it adds no "...".
  if (const TRvsParam* price = d.Present("PRICE"); price && IsZeroValue(price->Value())) {
    // The returned text is dropped; the call is made only to count the price as used.
    d.Text("PRICE");
  } else if (price) {
    // A condition takes the place of the "x" before the price: "x 10 " without one, the
    // condition's text and then "10 " with one.
    if (d.Has("CONDITION")) {
      const QString condition = d.Text("CONDITION");
      out += Format(QStringLiteral("%s %s "), condition, d.Text("PRICE"));
    } else {
      out += Format(QStringLiteral("x %s "), d.Text("PRICE"));
    }
  }
  if (d.Has("SETTLECODE"))
    out += Format(QStringLiteral("(%s) "), d.Text("SETTLECODE"));
  d.AppendFirst(out, {"ACCOUNT", "TRDACCID"}, QStringLiteral("%s "));
  const bool cpAccount = d.Has("CPACCOUNT");
  if (d.Has("CPFIRMID")) {
    // Text resolves the firm through its field, Raw keeps the id as it was given.
    const QString firm = d.NamesInsteadOfIds() ? d.Text("CPFIRMID") : d.Raw("CPFIRMID");
    // Firm F1 with account A1 gives "-> F1:A1 ", without an account "-> F1 ". An account alone
    // takes the arrow itself in the branch below.
    out += Format(QStringLiteral("-> %s%s"), firm,
                  cpAccount ? QStringLiteral(":") : QStringLiteral(" "));
    d.Append(out, "CPACCOUNT");
  } else if (cpAccount) {
    out += QStringLiteral("-> ") + d.Text("CPACCOUNT") + u' ';
  }
  d.AppendFirst(out, {"TRADERID", "USERID"}, QStringLiteral("%s "));
  // Raw compares the stored code and not its lookup text. It also counts the urgency as used, so a
  // value other than U adds neither a mark nor an ellipsis.
  if (d.Has("URGENCY") && d.Raw("URGENCY").trimmed() == QLatin1String("U"))
    out += QStringLiteral("! ");
  const bool message = d.Has("MESSAGE");
  // Each addressee present is written, not just the first: with a message, U1 and F1 give "U1:F1:"
  // directly before the message text.
  for (const char* name : {"USERIDTO", "FIRMIDTO", "EXCHANGE"})
    if (d.Has(name))
      out += d.Text(name) + (message ? u':' : u' ');
  if (message)
    out += d.Raw("MESSAGE") + u' ';
  d.Append(out, "LANGUAGEID");
  d.Append(out, "CBPLIMIT");
  // Has to come last, as it compares against everything used above.
  if (d.MoreVisible())
    out += QStringLiteral("...");
  return out;
}

// Null means that there is no session manager, no name or no such transaction; DescribeTransaction
// turns it into an empty text.
TTarvoMessage* FindConfirmTransaction(const QString& name) {
  TUlsoManager* ulso = TUlsoManager::Instance();
  if (!ulso || name.isEmpty())
    return nullptr;
  try {
    return ulso->FindTransaction(name);
  } catch (const Exception&) {
    // A name of a session the facade does not know describes nothing.
    return nullptr;
  }
}

QString DescribeTransaction(const QString& transactionName, const TRvsParams& params) {
  return DescribeTransaction(FindConfirmTransaction(transactionName), params,
                             ProfileNamesInsteadOfIds());
}

void RegisterTransactionDescriber() {
  // The handler captures nothing and looks up the transaction and the profile on each call, so a
  // later change of either takes effect without registering again.
  KqRenderServices().DescribeTransaction = [](const QString& name, const TRvsParams& params) {
    return DescribeTransaction(name, params);
  };
}

namespace {

// Gives null both without a settings manager and with one of another type, so callers must supply
// a default.
const TKQProfile* KQProfileOrNull() {
  auto* settings = dynamic_cast<TKQSettingsManager*>(InstalledSettingsManager());
  return settings ? settings->Profile() : nullptr;
}

} // namespace

// Without a profile the answer is to confirm.
bool ProfileConfirmsTransactions() {
  const TKQProfile* profile = KQProfileOrNull();
  return !profile || profile->ConfirmTransactions;
}

bool ProfileNamesInsteadOfIds() {
  const TKQProfile* profile = KQProfileOrNull();
  return !profile || profile->NamesInsteadOfIds;
}
