// The edition's confirmation list: the accounts of the complex transactions captioned by the
// side, and the firm's name beside a user firm for administrators.

#include "Currency/fqTransConfirm.h"

#include "Core/Session/zoTarvoIface.h"
#include "Platform/Rtl/Variant.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A transaction with account, counterparty and user-firm fields, captioned as the exchange
// captions them.
class Transaction {
 public:
  // Every field gets the same two flags, so the cases in these tests can differ only by
  // transaction name, side, parameters and administrator rights, never by the fields' own set-up.
  explicit Transaction(const char* name) : fMessage(false) {
    fMessage.SetName(QString::fromLatin1(name));
    for (const auto& [field, caption] :
         {std::pair{"BUYSELL", "B/S"}, std::pair{"ACCOUNT", "Account"},
          std::pair{"CPFIRMID", "Counterparty"}, std::pair{"CPACCOUNT", "Counterparty account"},
          std::pair{"USERFIRMID", "User firm"}}) {
      auto each = std::make_unique<TTarvoField>();
      each->SetName(QString::fromLatin1(field));
      each->SetCaption(QString::fromLatin1(caption));
      each->IncludeFlag(tffInput);
      each->IncludeFlag(tffVisible);
      // Ownership moves into the message here, so `each` is null afterwards and must not be used
      // again.
      fMessage.Input.Add(std::move(each));
    }
  }
  // The message stays owned by this object; whoever keeps the pointer must not outlive it. In
  // Confirmation `t` is declared before `fields` and is therefore destroyed after it.
  TTarvoMessage* Message() { return &fMessage; }

 private:
  TTarvoMessage fMessage;
};

// The list's "caption=value" lines.
QStringList Lines(const TTransConfirmFields& fields) {
  QStringList lines;
  for (const TConfirmLine& line : fields.Lines())
    lines << line.Caption + u'=' + line.Value;
  return lines;
}

// Runs one transaction through the confirmation fields and returns the lines left after filtering.
// A null side leaves BUYSELL out of the parameters altogether, which is a different input from an
// unknown side such as "X".
QStringList Confirmation(const char* transaction, const char* side, bool cpFirmVisible,
                         bool administrator = false) {
  Transaction t(transaction);
  TRvsParams params;
  if (side)
    params.Add(QStringLiteral("BUYSELL"), Variant(QString::fromLatin1(side)));
  params.Add(QStringLiteral("ACCOUNT"), Variant(QStringLiteral("MB0001TA0001")));
  // The visibility of this parameter is an input of its own: for COMPLEX_NEGDEAL without a side it
  // decides which account gets which caption.
  params.Add(QStringLiteral("CPFIRMID"), Variant(QStringLiteral("MB0002")))
      ->SetVisible(cpFirmVisible);
  params.Add(QStringLiteral("CPACCOUNT"), Variant(QStringLiteral("MB0002TA0001")));
  params.Add(QStringLiteral("USERFIRMID"), Variant(QStringLiteral("MB0001UF")));
  // The lookup knows a single user firm and returns an empty string for others.
  TTransConfirmFieldsFQ fields(t.Message(), true, QString::fromLatin1(transaction), &params,
                               administrator, [](const QString& userFirm) {
                                 return userFirm == u"MB0001UF" ? QStringLiteral("Demo Bank")
                                                                : QString();
                               });
  fields.FillFields(QString::fromLatin1(transaction), &params);
  QStringList lines = Lines(fields);
  // Only the accounts and the user firm matter here.
  lines.removeIf([](const QString& line) {
    // The equals sign is part of the prefix on purpose: "Counterparty=MB0002" is dropped while
    // "Counterparty account=MB0002TA0001" stays for the NEGDEAL case.
    return line.startsWith(u"B/S=") || line.startsWith(u"Counterparty=");
  });
  return lines;
}

} // namespace

// The own account is captioned by the side and the counterparty's by the opposite one. With "B",
// MB0001TA0001 is assigned to and MB0002TA0001 is withdrawn from; "S" swaps the two captions.
TEST(TransConfirmFieldsFQ, ComplexTransactionsCaptionTheAccountsByTheSide) {
  const QString buyAccount = QStringLiteral("Position to assign to=MB0001TA0001");
  const QString sellAccount = QStringLiteral("Position to withdraw=MB0001TA0001");
  const QString buyCp = QStringLiteral("Position to assign to=MB0002TA0001");
  const QString sellCp = QStringLiteral("Position to withdraw=MB0002TA0001");
  const QString userFirm = QStringLiteral("User firm=MB0001UF");
  // In the COMPLEX_NEGDEAL rows without a side, a visible counterparty firm gives the buyer's
  // captions and a hidden one the seller's. The plain NEGDEAL row keeps the field captions
  // although it has side "B".
  const struct {
    const char* Transaction;
    const char* Side;
    bool CpFirmVisible;
    QStringList Lines;
  } cases[] = {
      {"COMPLEX_TRANSFER", "B", false, {buyAccount, sellCp, userFirm}},
      {"COMPLEX_TRANSFER", "S", true, {sellAccount, buyCp, userFirm}},
      {"COMPLEX_NEGDEAL", nullptr, true, {buyAccount, sellCp, userFirm}},
      {"COMPLEX_NEGDEAL", nullptr, false, {sellAccount, buyCp, userFirm}},
      {"COMPLEX_NEGDEAL_SWAP", "X", false, {sellAccount, buyCp, userFirm}},
      {"NEGDEAL",
       "B",
       true,
       {QStringLiteral("Account=MB0001TA0001"), QStringLiteral("Counterparty account=MB0002TA0001"),
        userFirm}},
  };
  for (const auto& c : cases) {
    // The dash stands in for a null side, because appending a null pointer to a std::string is
    // undefined.
    SCOPED_TRACE(std::string(c.Transaction) + " " + (c.Side ? c.Side : "-"));
    // The lists are compared element by element, so the order of the lines is checked too.
    EXPECT_EQ(Confirmation(c.Transaction, c.Side, c.CpFirmVisible), c.Lines)
        << Confirmation(c.Transaction, c.Side, c.CpFirmVisible).join(u',').toStdString();
  }
}

TEST(TransConfirmFieldsFQ, AnAdministratorSeesTheFirmNameOfTheUserFirm) {
  // On a string list, contains matches whole elements. The trader's check below would thus fail if
  // ";Demo Bank" were appended to the line.
  EXPECT_TRUE(Confirmation("COMPLEX_TRANSFER", "B", false, true)
                  .contains(QStringLiteral("User firm=MB0001UF;Demo Bank")));
  EXPECT_TRUE(Confirmation("COMPLEX_TRANSFER", "B", false, false)
                  .contains(QStringLiteral("User firm=MB0001UF")))
      << "a trader sees the user firm alone";
}

TEST(TransConfirmFieldsFQ, TransferPositionPromptBySide) {
  EXPECT_EQ(TransferPositionPrompt(u'B'), u"Position to assign to");
  EXPECT_EQ(TransferPositionPrompt(u'S'), u"Position to withdraw");
  EXPECT_TRUE(TransferPositionPrompt(u'X').isEmpty());
}
