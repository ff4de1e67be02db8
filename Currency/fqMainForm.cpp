#include "Currency/fqMainForm.h"

#include "Base/zoAccessManager.h"

namespace {

TCurrencyStartup& StartupValues() {
  static TCurrencyStartup startup = CurrencyStartupValues();
  return startup;
}

} // namespace

TfmMain::TfmMain(IMainWindowUi& ui, TConnectEnvironment environment, QString libraryFolder,
                 QObject* parent)
    : TfmBaseMain(ui, CurrencyEditionConfig(StartupValues()), std::move(environment),
                  std::move(libraryFolder), parent) {}

TfmMain* TfmMain::MainForm() {
  return dynamic_cast<TfmMain*>(TfmBaseMain::MainForm());
}

void TfmMain::UnitInitialization() {
  TCurrencyStartup& startup = StartupValues();
  startup = CurrencyStartupValues(startup.InterfaceName);
  SetSupportedMarkets(startup.SupportedMarkets);
  // The edition's markets are the ones it may be given access to.
  SetEditionMarkets(startup.AccessMarkets);
}

const TCurrencyStartup& TfmMain::Startup() {
  return StartupValues();
}

QString TfmMain::GetOrderDialogClass(QChar instrType, bool dual) const {
  return CurrencyOrderDialogClass(instrType, dual);
}

QString TfmMain::GetNegdealDialogClass(QChar instrType, uint32_t orderMethods, bool dual) const {
  return CurrencyNegdealDialogClass(instrType, orderMethods, dual);
}

void TfmMain::EnumOrderTypes(QStringList& list, uint32_t orderMethods, QChar instrType,
                             const TActionPasses& filter) {
  list << CurrencyOrderTypes(orderMethods, instrType, IsAdministrator(), filter);
}

std::vector<TOrderPacketKind> TfmMain::GetOrderPackets(uint32_t interfaceFlags,
                                                       const TActionAccessible& accessible) {
  return CurrencyOrderPackets(IsAdministrator(), interfaceFlags, accessible);
}

int TfmMain::SystemNotice(const QString& sender, const QString& text) {
  return CurrencySystemNoticeKind(sender, text);
}

bool TfmMain::IsAdministrator() {
  return AccessManager().MemberOf(QStringLiteral("Admins"));
}
