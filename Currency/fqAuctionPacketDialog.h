#pragma once
// TdlgAuctionPacket ("REPO Auction Order Packet"): the central bank's packet of counter
// negotiated deals for an auction. A user of the bank's firm chooses a security on one of the
// auction boards ("AUCB", "ACBT", "ACBN"), a side, a cut-off price and the total lots; the
// dialog lists the open deals of the other side addressed to the bank's firm (or its pseudo
// firms) best price first and allots the lots among them (TAuctionAllotmentRules, the accept
// passes' hooks, so the packet repeats the count shown). "Save to Packet"
// makes one accepting entry per deal given lots in the packet of negotiated deals, or of swap
// negotiated deals for a swap, with the allotted quantity. On "ACBT", the board without a
// central counterparty, the entries name the bank's pseudo firm "*ЦБ" as their counterparty.
//
// It is the Buy/Sell accept packet dialog: its side tabs, its account group and trader below
// them, and its "Save to Packet" and "Save to File..." run over the passes made afresh from
// the allotment (MakePasses) each time.
//
// The cut-off price and the quantity ("_price", "_qty") are the dialog's own and never reach
// an entry; the count below them follows the last edit after 500 ms (TAllotmentRecount). The
// texts come from the language pack's section "AuctionPacket".

#include "Core/TransDialogs/zoBaseKQDialog.h"
#include "Currency/fqAcceptAllotment.h"
#include "Currency/fqBuySellAcceptPacketDialog.h"
#include "Currency/fqMainRules.h"
#include "Platform/Rtl/ClassRegistry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TOrderPacketFrameRules;
class TOrderPacket;
class TOrderPacketManager;
class TfmBaseMain;
class TfrmTransElemPriceC;
class TfrmTransElemQtyC;
class TfrmTransElemSecC;

// What the dialog takes from the session: the user's firm, the main window's firm filter
// (its firm while enabled, else empty), the session's pseudo firms and whether the user is an
// administrator.
struct TAuctionPacketSession {
  QString UserFirm;
  QString FirmFilter;
  QStringList PseudoFirms;
  bool Administrator = false;
};

class TdlgAuctionPacket : public TdlgBuySellAcceptPacket {
  Q_OBJECT

 public:
  // `accept`: what the accept packet dialog asks of the main window.
  TdlgAuctionPacket(const TTransDialogMeta& meta, QObject* owner, TRvsStore* store,
                    TDialogMode mode, TRvsMarketType market, IUlsoManager* manager,
                    TValueSets* valueSets, TAuctionPacketSession session,
                    std::unique_ptr<IAcceptPacketSession> accept);
  ~TdlgAuctionPacket() override;

  // The dialog serves a user of the central bank's firm who is not an administrator.
  static bool Available(const TAuctionPacketSession& session);
  // The packets of "NEGDEAL" and "NEGDEAL_SWAP" (not owned; they outlive the dialog).
  void SetPackets(TOrderPacket* spot, TOrderPacket* swap);
  // The packet the entries go to: the swap one for a swap security.
  TOrderPacket* Packet() const { return fPacket; }

  TfrmTransElemSecC* frmSec() const { return fSec; }
  TfrmTransElemPriceC* frmPrice() const { return fPrice; }
  TfrmTransElemQtyC* frmQty() const { return fQty; }
  TTransPanel* MatchOrders() const { return fMatchOrders; }
  TTransLabel* CounterQty() const { return fCounterQty; }
  QTimer* Timer() const { return fTimer; }
  const QString& CpFirmID() const { return fCpFirmID; }
  const QStringList& CpFirmIDList() const { return fCpFirmIDList; }
  // The candidate deals' row identifiers, best price first.
  const std::vector<uint32_t>& SourceList() const;
  // The allotment the counter shows (made with the first listing of the candidates).
  const TAuctionAllotmentRules& Allotment() const { return *fAllotment; }
  // The deals the counter counts.
  int Count() const { return fCount; }

  // CPFIRMID "*ЦБ" on the board without a central counterparty; TRDACCFIRMID the user's firm;
  // then the accept packet's gathering (the side, the frames, the default account, the
  // trader), without the dialog's own "_" edits.
  void GatherParams(TRvsParams* params) override;
  // Only with lots to allot (and the default account read).
  bool InputAccepted() override;
  // An edit of the price or quantity starts the delayed recount.
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  // A swap takes a rate that may be negative and the swap packet with its side texts.
  void SecurityChanged(TRvsRecord* security) override;
  // A side's change lists that side's candidates again.
  void UpdateBuySellPanel() override;
  // The information colour of the hint.
  void ApplyColors() override;
  // "Save to Packet": the entries of the allotment.
  void OkClick() override;
  // "Save to File...": the same entries written to a packet file, the packet left as it was;
  // the dialog closes with mrClose.
  void SaveToFileClick() override;
  TTransButton* SaveToFile() const { return SaveToFileButton(); }

  void ParameterChange(TTransControl* control);
  void TimerTimer();
  // The candidates listed again, filtered and counted.
  void UpdateSource();
  void UpdateFilter();
  void UpdateCounter();

 protected:
  // The side tabs, the security on their panel.
  void BuildHeader() override;
  // The count of the candidates stands on the tabs' panel, below the security.
  TTransControl* SourceParent() override;
  void BuildForm() override;
  void FormCreate() override;

 private:
  // The passes over the allotment counted again, with the packet's rules, handed to the
  // accept dialog; false without a packet or its table.
  bool MakePasses();
  // The allotment over the session's NEGDEALS, made again when the table changed.
  TAuctionAllotmentRules& Counting();
  // The edits' choices into `rules`; the candidates listed again.
  void ReadEdits(TAuctionAllotmentRules& rules);
  void ListCandidates(TAuctionAllotmentRules& rules);
  void ShowCount(int count);
  TRvsTable* Deals() const;
  bool Swap() const { return fSwap; }

  TAuctionPacketSession fSession;
  TfrmTransElemSecC* fSec = nullptr;
  TTransPanel* fMatchOrders = nullptr;
  TfrmTransElemPriceC* fPrice = nullptr;
  TfrmTransElemQtyC* fQty = nullptr;
  TTransLabel* fCounterQty = nullptr;
  QTimer* fTimer = nullptr;
  std::unique_ptr<IRecountTimer> fRecountTimer;

  QString fCounterHint;
  // The cut-off edit's label: a price, or for a swap a rate.
  QString fPriceCaption;
  QString fRateCaption;
  QString fCpFirmID;
  QStringList fCpFirmIDList;
  bool fUpdatingSource = false;
  // The counting allotment: packet rules of its own (it never takes entries).
  std::unique_ptr<TOrderPacketFrameRules> fCountingPacket;
  std::unique_ptr<TAuctionAllotmentRules> fAllotment;
  std::unique_ptr<TAllotmentRecount> fRecount;
  int fCount = 0;
  TOrderPacket* fOrderPacketSpot = nullptr;
  TOrderPacket* fOrderPacketSwap = nullptr;
  TOrderPacket* fPacket = nullptr;
  bool fSwap = false;
  QString fBuyDirection;
  QString fSellDirection;
  QString fBuySellDirection;
  QString fSellBuyDirection;
};

// The class functions of "TdlgAuctionPacket": the dialog over the session's facade, its value
// sets and the session `source` gives.
class TAuctionPacketMeta : public TKQDialogMeta {
 public:
  explicit TAuctionPacketMeta(std::function<TAuctionPacketSession()> source);
  QString ClassName() const override;
  QString DefaultTransName() const override;
  TdlgBaseTransaction* NewInstance(QObject* owner, TRvsStore* store, TDialogMode mode,
                                   TRvsMarketType market) const override;
  TAuctionPacketSession Session() const { return fSource ? fSource() : TAuctionPacketSession(); }

 private:
  std::function<TAuctionPacketSession()> fSource;
};

// Shows the dialog modally over the two packets with the command's parameters; the packet
// used (`spot` or `swap`) after "Save to Packet", null when cancelled.
TOrderPacket* ShowAuctionPacket(const TAuctionPacketMeta& meta, TRvsStore* store,
                                TOrderPacket* spot, TOrderPacket* swap, const TRvsParams& params);

// The dialog's class as the main window's command finds it by the name "TdlgAuctionPacket",
// over the main window's session and the edition's packet kinds (`fill` fills a registry
// with the packet windows' kinds); registered at the program's start.
class TAuctionPacketDialogClass : public TRegisteredClass {
 public:
  using TFillPackets = std::function<void(TfmBaseMain& form, TOrderPacketManager& registry)>;
  explicit TAuctionPacketDialogClass(TFillPackets fill);
  QString ClassName() const override;
  const TAuctionPacketMeta& Meta() const { return *fMeta; }
  // Available for the main window's session.
  bool Available() const;
  // The dialog over the packets `negdeal` and `swap` of `kinds`; the index of the packet
  // used, -1 when cancelled or when the registry lacks one of them.
  int Show(TfmBaseMain& form, const std::vector<TOrderPacketKind>& kinds, int negdeal, int swap,
           const TRvsParams& params) const;

 private:
  TFillPackets fFill;
  std::shared_ptr<const TAuctionPacketMeta> fMeta;
};

// The registered class; null when the program registered none.
std::shared_ptr<const TAuctionPacketDialogClass> AuctionPacketDialogClass();
void RegisterAuctionPacketDialog(TAuctionPacketDialogClass::TFillPackets fill);
