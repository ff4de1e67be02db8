#pragma once
// The currency edition's packet page rules for orders and negotiated deals: an
// administrator's imported entries must name the valid special user of their firm, the
// trading-account firm and the account are filled in, new entries follow liquidation
// netting, and a packet runs only when every entry names its user.

#include "Currency/zoClientCodeOrderPacketFrame.h"

#include <functional>
#include <memory>

class TRvsStore;
class TRvsViewHandler;
class TUserFirmJunction;
struct TRvsEvent;

// The page frame class these rules stand for; the edition's packet kinds use it.
inline const QString kOrderPacketFrame = QStringLiteral("TfrmOrderPacket");

// What the rules ask of the terminal; a null member answers false, null or empty.
struct TOrderPacketEnvironment {
  std::function<bool()> IsAdministrator;
  std::function<TUserFirmJunction*()> Junction;
  // The session user's firm.
  std::function<QString()> OwnFirm;
  // The market knows client codes.
  std::function<bool()> ClientCodes;
  // The store whose TRDACC holds the firms' default trading accounts.
  std::function<TRvsStore*()> Store;
};

// The environment of the program's main window, asked at each use.
TOrderPacketEnvironment MainWindowPacketEnvironment();

class TCurrencyOrderPacketRules : public TClientCodeOrderPacketRules {
 public:
  TCurrencyOrderPacketRules(const QString& transName, const QString& dialogClass,
                            const QString& importerClass, TOrderPacketEnvironment environment);
  ~TCurrencyOrderPacketRules() override;

  void InitNewParams(TRvsParams& params) override;
  void CheckImportedRecord(TRvsRecord* record) override;
  void SetupGrid(TRvsTable* table) override;
  void SetupColumns(const QStringList& fields) override;
  bool CanExecute(bool selected) const override;

 private:
  bool Administrator() const;
  bool ClientCodes() const;
  bool IsTransfer() const;
  void LinkChanged(TRvsEvent* event);

  TOrderPacketEnvironment fEnvironment;
  std::unique_ptr<TRvsViewHandler> fLink;
  TRvsColumn* fUserFirmColumn = nullptr;
  TRvsColumn* fTrdAccFirmColumn = nullptr;
  TRvsColumn* fCcpTradeTypeColumn = nullptr;
  TRvsColumn* fAccountColumn = nullptr;
};

// Makes the packet windows build the two page frame classes above.
void RegisterOrderPacketFrames();
