#pragma once
// TfrSetupNegdealbook: the negotiated-deal book's setup page: the quotes page and, below it,
// the query that narrows the book to one settlement code and one firm. The lists come from
// the security's settle codes (asked of the session's settle-code service) and the firms that
// are trading members. GUI thread only.

#include "Core/Quotes/zoQuoteSetupFrame.h"
#include "Platform/Rtl/Variant.h"

#include <memory>

class ISecSettleCodes;
class IUlsoManager;
class QCheckBox;
class TParamsFilter;
class TRvsColumn;
class TRvsLookupCombo;
class TRvsParams;
class TRvsStore;
class TRvsView;

class TfrSetupNegdealbook : public TfrSetupQuotes {
  Q_OBJECT

 public:
  // A firm whose TYPE shares a bit with this mask is a pseudo firm, no trading member.
  static constexpr int64_t kPseudoFirmMask = 0x6000;
  // The drop-downs show at least this many rows.
  static constexpr int kDropDownRows = 8;

  explicit TfrSetupNegdealbook(QWidget* parent = nullptr);
  ~TfrSetupNegdealbook() override;

  // Fills each lookup that has no list yet: the settle codes of the SECBOARD and SECCODE of
  // `params` (asked of the session's settle-code service, the page its observer), the trading
  // members of the store's FIRMS (the table loaded through the session).
  void Prepare(IUlsoManager* session, TRvsStore* store, const TRvsParams* params);
  // The settle code chosen once the codes have arrived.
  void SetSettleCode(const Variant& value) { fSettleCode = value; }
  const Variant& PendingSettleCode() const { return fSettleCode; }
  // The query's lookups follow the box; the page is marked modified.
  void ExtraParamsClick();
  void lcFirmChange();
  // The labels and lookups are enabled exactly when the box is checked.
  void UpdateQueryEnabled();
  // The settle codes have arrived: with the query on and no code chosen, the pending one is.
  void SettleCodesLoaded();

  QGroupBox* Filter = nullptr;
  QCheckBox* ExtraParams = nullptr;
  QLabel* SettleCode = nullptr;
  TRvsLookupCombo* lcSettleCode = nullptr;
  QLabel* Firm = nullptr;
  TRvsLookupCombo* lcFirm = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class TObserver;
  Variant fSettleCode;
  InterfacePtr<ISecSettleCodes> fService;
  std::shared_ptr<TParamsFilter> fCodeFilter;
  TRvsView* fCodes = nullptr;
  TRvsView* fFirms = nullptr;
  TRvsColumn* fFirmType = nullptr;
};
