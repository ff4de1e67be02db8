#pragma once
// The information dialogs' port over a test store and the recording session of
// LimitLoadPort.h, with reference rows (boards, securities, firms, users, settle codes of
// securities, price limits) and enumeration texts given in a table. Prices show with four
// decimals. Header only; GUI thread.

#include "Currency/fqInfoDialogsPort.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "tests/support/FixtureTables.h"
#include "tests/support/LimitLoadPort.h"

#include <QChar>
#include <QString>

#include <map>
#include <utility>

namespace tt_test {

class TInfoDialogsFixture : public IInfoDialogsPort {
 public:
  TInfoDialogsFixture() {
    TFixtureTable boards(Data, "BOARDS");
    boards.Chars("BOARDID", 4).Chars("BOARDNAME", 30).Key("BOARDID");
    boards.Row({"CETS", "Currency: system trades"}).Row({"CNGD", "Currency: negotiated deals"});
    TFixtureTable securities(Data, "SECURITIES");
    securities.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("SHORTNAME", 20)
        .Chars("INSTRTYPE", 1)
        .Chars("SETTLECODE", 12)
        .Key("SECBOARD,SECCODE");
    securities.Row({"CETS", "USD000UTSTOM", "USDRUB_TOM", "C", "T1"})
        .Row({"CETS", "USD000TODTOM", "USDRUB_TODTOM", "W", "T0T1"})
        .Row({"CNGD", "USD000UTSTOM", "USDRUB_TOM", "C", "T1"});
    TFixtureTable firms(Data, "FIRMS");
    firms.Chars("FIRMID", 12).Chars("FIRMNAME", 30).Key("FIRMID");
    firms.Row({"MB0001", "Demo Bank"}).Row({"MB0002", "Second Bank"});
    TFixtureTable users(Data, "USERS");
    users.Chars("USERID", 12).Chars("USERNAME", 30).Key("USERID");
    users.Row({"MU0001", "Demo Trader"});
    TFixtureTable codes(Data, "SEC_SETTLECODE");
    codes.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Chars("SETTLECODE", 12)
        .Column("SETTLEDATE", dtDate)
        .Chars("DESCRIPTION", 30)
        .Key("SECBOARD,SECCODE,SETTLECODE");
    codes.Row({"CNGD", "USD000UTSTOM", "T1", Variant(), "Tomorrow"})
        .Row({"CNGD", "USD000UTSTOM", "T0", Variant(), "Today"})
        .Row({"CETS", "USD000UTSTOM", "T1", Variant(), "Tomorrow"})
        // A code of another security whose name carries a quote.
        .Row({"CETS", "A'B", "T1", Variant(), "Quoted"});
    TFixtureTable limits(Data, "PRICEMOVELIMIT");
    limits.Chars("SECBOARD", 4)
        .Chars("SECCODE", 12)
        .Column("LOWERLIMIT", dtDouble)
        .Column("UPPERLIMIT", dtDouble)
        .Key("SECBOARD,SECCODE");
    limits.Row({"CETS", "USD000UTSTOM", 87.875, 97.125});
    limits.Row({"CNGD", "USD000UTSTOM", 87.9, Variant()});
  }

  TRvsStore* Store() override { return &Data; }
  IUlsoManager* Session() override { return &Port; }
  QString FormatPrice(double price, const QString&, const QString&) override {
    return QString::number(price, 'f', 4);
  }
  QString EnumText(const QString& typeName, const QString& code) override {
    const auto found = Enums.find({typeName, code});
    return found == Enums.end() ? QString() : found->second;
  }
  uint32_t EntryColor(QChar side, uint32_t defaultColor) override {
    const auto found = Colors.find(side);
    return found == Colors.end() ? defaultColor : found->second;
  }

  // The loads of one table, in order.
  std::vector<TLimitLoadPort::TLoad*> LoadsOf(const QString& table) const {
    std::vector<TLimitLoadPort::TLoad*> loads;
    for (const auto& load : Port.Loads)
      if (load->Table == table)
        loads.push_back(load.get());
    return loads;
  }
  // Answers the last load of `table`.
  void AnswerLast(const QString& table, bool success = true) {
    for (size_t i = Port.Loads.size(); i-- > 0;)
      if (Port.Loads[i]->Table == table) {
        Port.Answer(i, success);
        return;
      }
  }

  TRvsStore Data{QStringLiteral("IFACE")};
  TLimitLoadPort Port;
  std::map<std::pair<QString, QString>, QString> Enums;
  std::map<QChar, uint32_t> Colors;
};

} // namespace tt_test
