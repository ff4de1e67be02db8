/*
 * Fills the main form's handler tables for the negotiated-deal commands: what a command does, when
 * it is enabled, which dialog it needs and how its parameters are prepared. One TNegdealActions
 * object stands behind all these handlers; it gathers facts from the form, the access rights and a
 * port that may be null. Execute bodies either open a deal dialog or ask for confirmation and then
 * send a withdrawal transaction through the form. Editing is the one command in two stages: the
 * deal is withdrawn first, and its dialog opens when that job reports back. The pending map ties
 * the two stages together.
 */
#include "Currency/fqNegdealActions.h"

#include "Base/zoAccessManager.h"
#include "Core/Connection/zoTarvoJobs.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/MainForm/zoBaseMainFormJobs.h"
#include "Core/Session/zoUlso.h"
#include "Currency/fqMainForm.h"
#include "Currency/zoLiquidationNetting.h"
#include "Platform/Rtl/ClassRegistry.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/SameText.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/TarvoLocale/Source/Translate.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <algorithm>
#include <map>

namespace {

QString Text(const char16_t* key, const char* english) {
  return Translator().Translate(u"Consts", key, QString::fromUtf8(english));
}

// The handlers' state: the port, and the dialogs waiting for an edited deal's withdrawal. A
// component of the form, so that a job finishing after the form has gone finds no handler.
class TNegdealActions : public TComponent {
 public:
  TNegdealActions(TfmMain& form, std::shared_ptr<INegdealActionsPort> port)
      : TComponent(&form), fForm(form), fPort(std::move(port)) {}

  // Collects the facts that enabling and executing are decided on. Administrator and WdAllRight
  // are set after the port's snapshot and so replace whatever it held. Without a port the other
  // facts keep their defaults and EditDialogAvailable is false.
  TNegdealSnapshot Snapshot() {
    TNegdealSnapshot s;
    if (fPort)
      s = fPort->Snapshot();
    s.Administrator = Administrator();
    s.WdAllRight = WdAllRight();
    // The class must also be a TNegdealDialogClass, not just registered, because a plain
    // transaction dialog cannot open in the edit mode. The null test comes first, so no class is
    // looked up when there is no instrument type.
    s.EditDialogAvailable = fPort && !s.InstrType.isNull() &&
                            GetClassAs<TNegdealDialogClass>(DialogClass(s.InstrType)) != nullptr;
    return s;
  }

  // The rights are known once the session has given the user a role; before that the user
  // holds none.
  static bool RoleKnown() { return !AccessManager().UserRoleSafe().isEmpty(); }
  static bool WdAllRight() {
    const QString group = QStringLiteral("WdAllKQOrders");
    return RoleKnown() && AccessManager().HasGroup(group) && AccessManager().MemberOf(group);
  }
  bool Administrator() { return RoleKnown() && fForm.IsAdministrator(); }

  // The negotiated-deal method is passed as a constant rather than read from the row's board, so
  // the arguments vary just with the kind and the dual-dialog setting. Without a port the single
  // dialogs are asked for.
  QString DialogClass(QChar kind) {
    return fForm.GetNegdealDialogClass(kind, kNegdealMethod, fPort && fPort->DualOrderDialogs());
  }

  // The deal dialog of `className` in `mode`. A class missing from the registry raises the
  // registry's EClassNotFound, as any transaction dialog does.
  void ShowNegdealDialog(const QString& className, const TRvsParams& params,
                         TNegdealDialogMode mode) {
    if (className.isEmpty())
      throw Exception(QStringLiteral("No negotiated-deal dialog for this instrument"));
    const std::shared_ptr<TRegisteredClass> found = FindClass(className);
    if (auto deal = std::dynamic_pointer_cast<TNegdealDialogClass>(found)) {
      deal->ShowMode(fForm.MainStore(), params, mode);
      return;
    }
    // A plain transaction dialog knows no modes, so it can stand in just for a new deal. Asking it
    // to edit, accept or counter raises an exception instead of opening a blank-mode dialog that
    // would enter a different deal.
    auto plain = std::dynamic_pointer_cast<TTransactionDialogClass>(found);
    if (!plain || mode != ndmNew)
      throw Exception(Format(QStringLiteral("Transaction dialog class is not supported (%s)"),
                             found->ClassName()));
    plain->Show(fForm.MainStore(), params, QString());
  }

  void ShowTransactionDialog(const QString& className, const TRvsParams* params) {
    TExecuteRequest request;
    request.Options = TRvsExecuteOptions{eoDialog};
    // With eoDialog the Transaction field carries the name of a dialog class, not of an exchange
    // transaction.
    request.Transaction = className;
    request.Params = params;
    fForm.ExecuteRequest(request);
  }

  // Without a port nobody can be asked and the answer is No, so a caller that sends its
  // transaction on true sends nothing.
  bool Confirm(const QString& text, const QString& transaction, bool force) {
    return fPort && fPort->Confirm(text, transaction, force);
  }

  // Hands over the facts about the board named in SECBOARD. Without a port the board counts as
  // having no order methods and as not over-the-counter. Among the callers here, just the accept
  // from the deal book passes force as true.
  void DefaultCounterparty(TRvsParams& params, bool force) {
    const QString board = NegdealParamText(params, QStringLiteral("SECBOARD"));
    SetDefaultCounterparty(
        params, QStringLiteral("CPFIRMID"), force, fPort ? fPort->BoardOrderMethods(board) : 0,
        fPort && fPort->IsOtcBoard(board), TfmMain::Startup().ClearingHouseFirmID);
  }

  // Empty while there is no session manager or it has no principal yet; callers get an empty firm
  // rather than an error.
  QString SessionFirm() {
    TUlsoManager* ulso = fForm.UlsoManager();
    return ulso && ulso->Principal() ? ulso->Principal()->FirmId() : QString();
  }

  // The edit chain: withdraw, then reopen in the edit mode with what the exchange returned.
  void Edit(TRvsParams& params, const TNegdealSnapshot& s) {
    // The dialog is checked before the withdrawal is sent. Were it found missing afterwards, the
    // deal would already be gone from the market with no window to enter it again.
    const QString className = DialogClass(s.InstrType);
    if (!GetClassAs<TNegdealDialogClass>(className))
      throw Exception(QStringLiteral("No negotiated-deal dialog for this instrument"));
    // Only an administrator's USERFIRMID is checked, against the user-firm junction; a
    // trader's parameters go as they are.
    fForm.EnsureUserFirmID(params);
    DefaultCounterparty(params, false);
    // Each edit takes its own tag, starting with 1, so several withdrawals can be under way and
    // finish in any order. The entry is stored before the job is sent, so that even a job that
    // finishes at once finds it.
    const int64_t tag = ++fLastTag;
    // The class name is kept rather than looked up again later, since the current row may have
    // another instrument type by the time the withdrawal is done.
    fPendingEdits[tag] = className;
    fForm.ExecuteNoUI(QStringLiteral("WD_NEGDEAL_BY_NUMBER"), &params,
                      TTarvoJobDoneEvent(this, &TNegdealActions::EditWithdrawn), tag);
  }

  // Second stage of Edit, called when the withdrawal job ends. The job's UserRef is the tag given
  // in Edit; a tag that is unknown or already handled is ignored.
  void EditWithdrawn(TTarvoJob* job) {
    const auto pending = fPendingEdits.find(job->UserRef());
    if (pending == fPendingEdits.end())
      return;
    // Copied before the erase, which destroys the stored string. Erasing before the dialog opens
    // means the entry is gone whether the job failed, the dialog raised or the edit went through.
    const QString className = pending->second;
    fPendingEdits.erase(pending);
    auto* paramed = dynamic_cast<TTarvoParamedJob*>(job);
    // The dialog is filled from the job's own parameters, not from those of the command, so a job
    // that succeeded but carries none cannot reopen the deal and goes to the error display.
    if (job->Success() && paramed && paramed->Params()) {
      try {
        ShowNegdealDialog(className, *paramed->Params(), ndmEdit);
        return;
      } catch (const Exception&) {
        // the job's error below tells the user that the deal was not entered again
      }
    }
    if (fForm.Jobs())
      fForm.Jobs()->ShowJobError(job);
  }

  // Withdraws the deals selected in the active browser, as one packet where the session knows
  // WD_NEGDEAL_PKT and otherwise by one transaction for each deal. The port test here also covers
  // AskTooMany, WithdrawPacket and WithdrawOneByOne, which use fPort without testing it.
  void WithdrawSelection(const QString& sender, TRvsParams& params) {
    if (!fPort)
      return;
    const TNegdealSnapshot s = Snapshot();
    if (!s.BrowserActive || !s.HasCurrent || s.Selected < 1)
      return;
    const bool reject = SameIdentifier(sender, QStringLiteral("NegdealRejectPkt"));
    // Not every window has a STATUS column. Without it the rows cannot be filtered by status, so
    // both ways of withdrawing have to be told.
    const bool hasStatus = fPort->HasColumn(QStringLiteral("STATUS"));
    TUlsoManager* ulso = fForm.UlsoManager();
    if (ulso && ulso->FindTransaction(QStringLiteral("WD_NEGDEAL_PKT")))
      WithdrawPacket(params, hasStatus);
    else
      WithdrawOneByOne(params, hasStatus, reject);
  }

  // Asks whether the first `limit` of `count` deals go; true for Yes.
  bool AskTooMany(int count, int limit) {
    // The plural group goes first: the formatter does not know "%[".
    const QString instruction =
        Format(FormatPlural(Text(u"TooManyWdOrdersPktM",
                                 "Not more than %d %[order;orders] can be withdrawn at once"),
                            limit),
               limit);
    // The plural follows the number selected, while the line above follows the limit. With 130
    // selected and a limit of 100, this text names 130 and then 100.
    const QString text =
        Format(FormatPlural(Text(u"TooManyWdOrdersPktT",
                                 "You've selected %d %[order;orders]. Whould you like to "
                                 "withdraw first %d ones"),
                            count),
               count, limit);
    return fPort->AskYesNo(instruction, text);
  }

  // Sends one transaction whose DEALNO parameter lists the deals. A window without a DEALNO column
  // ends in the same message as a selection with no active deals.
  void WithdrawPacket(TRvsParams& params, bool hasStatus) {
    std::vector<TNegdealRow> rows = fPort->SelectedRows();
    std::vector<int64_t> numbers;
    const bool hasDealNo = fPort->HasColumn(QStringLiteral("DEALNO"));
    if (hasDealNo) {
      numbers = ActiveDealNumbers(rows, hasStatus);
    }
    const int count = hasDealNo ? int(numbers.size()) : 0;
    if (count == 0) {
      fPort->ShowInformation(
          Text(u"EmptyWdOrdersPkt", "No active orders in the selection to withdraw"));
      return;
    }
    if (count > kNegdealPacketLimit && !AskTooMany(count, kNegdealPacketLimit))
      return;
    // The minimum keeps resize from growing a short list with zero deal numbers. If the limit were
    // 100, 40 numbers would stay 40 and 130 would become the first 100, which the user has just
    // agreed to.
    numbers.resize(std::min<size_t>(numbers.size(), kNegdealPacketLimit));
    TRvsParam* dealNo = params.Need(QStringLiteral("DEALNO"));
    TRvsValues values(nullptr);
    for (const int64_t number : numbers)
      values.Add()->SetValue(Variant(static_cast<long long>(number)));
    // DEALNO now holds a list with one item for each deal, in the order of the numbers, in place
    // of a single value.
    dealNo->SetItems(values);
    // Counted after the cut, so the question names the number of deals that are really sent.
    const int used = int(numbers.size());
    const QString text = Format(
        FormatPlural(Text(u"ConfirmWdNegdealPkt", "withdraw %d %[negdeal;negdeals]"), used), used);
    if (!Confirm(text, QStringLiteral("WD_NEGDEAL_PKT"), false))
      return;
    fForm.ExecuteNoUI(QStringLiteral("WD_NEGDEAL_PKT"), &params);
  }

  // Builds a separate parameter set for each selected deal, asks once for all of them and then
  // sends them one after another.
  void WithdrawOneByOne(const TRvsParams& params, bool hasStatus, bool reject) {
    const bool wdAll = WdAllRight();
    struct TDeal {
      int64_t Number;
      std::unique_ptr<TRvsParams> Params;
    };
    std::vector<TDeal> deals;
    for (const TNegdealRow& row : fPort->SelectedRows()) {
      // Just deals with status "O" go on; without a STATUS column every selected row does.
      if (hasStatus && row.value(QStringLiteral("STATUS")).AsString() != u"O")
        continue;
      // Each deal gets its own copy of the command's parameters, so values taken from one row
      // cannot leak into the next deal's transaction.
      auto deal = std::make_unique<TRvsParams>();
      deal->Assign(params);
      if (wdAll)
        deal->Delete(QStringLiteral("SENTRECV"));
      // The row fills in parameters that already exist and adds none. A row with DEALNO 17 sets
      // the copy's DEALNO to 17, while a column without a parameter of that name is passed over. A
      // parameter without a matching column keeps the command's value.
      for (int i = 0; i < deal->Count(); ++i) {
        TRvsParam* param = deal->Items(i);
        const auto value = row.constFind(param->Name());
        if (value != row.constEnd())
          param->SetValue(*value);
      }
      // The number kept beside the parameters serves the sorting alone; the transaction takes
      // DEALNO from the parameters. A row whose number cannot be read counts as 0.
      deals.push_back(
          {NegdealNumber(row.value(QStringLiteral("DEALNO"))).value_or(0), std::move(deal)});
    }
    // Deals go out by ascending number, so a selection of 12, 7 and 9 is sent as 7, 9, 12. Equal
    // numbers keep the order of the selection. The order also decides which deals remain when the
    // list is cut below.
    std::stable_sort(deals.begin(), deals.end(),
                     [](const TDeal& a, const TDeal& b) { return a.Number < b.Number; });
    if (deals.empty()) {
      fPort->ShowInformation(
          Text(u"EmptyWdOrdersPkt", "No active orders in the selection to withdraw"));
      return;
    }
    const int count = int(deals.size());
    // This limit applies just to users who may withdraw everybody's deals; for others the number
    // is not capped here. The resize can only shrink the list, because the count has been found
    // larger.
    if (wdAll && count > kNegdealWdAllLimit) {
      if (!AskTooMany(count, kNegdealWdAllLimit))
        return;
      deals.resize(kNegdealWdAllLimit);
    }
    const int used = int(deals.size());
    // Rejecting and withdrawing send the same transaction below; the difference lies in the
    // question. The plural form is chosen by the number of deals left after the cut.
    const QString text = reject ? Text(u"ConfirmNegdealRejectPkt", "reject %d %[negdeal;negdeals]")
                                : Text(u"ConfirmWdNegdealPkt", "withdraw %d %[negdeal;negdeals]");
    if (!Confirm(Format(FormatPlural(text, used), used), QStringLiteral("WD_NEGDEAL_BY_NUMBER"),
                 false))
      return;
    for (const TDeal& deal : deals)
      fForm.ExecuteNoUI(QStringLiteral("WD_NEGDEAL_BY_NUMBER"), deal.Params.get());
  }

  // Lets the user pick between the plain and the swap deal packet and opens the chosen one. An
  // administrator's packets are found under transaction names with the OPR_ prefix.
  void AuctionPacket(TRvsParams& params, const TNegdealSnapshot& s) {
    if (!fPort)
      return;
    const std::vector<TOrderPacketKind> packets =
        fForm.GetOrderPackets(fPort->InterfaceFlags(), nullptr);
    const QString prefix = s.Administrator ? QStringLiteral("OPR_") : QString();
    // Gives a position in the packet list, or -1. Positions are looked up each time because the
    // list leaves out kinds whose menu action is not accessible, which shifts the rest.
    const auto indexOf = [&packets](const QString& transaction) {
      for (size_t i = 0; i < packets.size(); ++i)
        if (packets[i].Transaction == transaction)
          return int(i);
      return -1;
    };
    const int negdeal = indexOf(prefix + QStringLiteral("NEGDEAL"));
    const int swap = indexOf(prefix + QStringLiteral("NEGDEAL_SWAP"));
    // Both kinds are required, since the dialog offers the two side by side; with either one
    // absent the user gets a message and no dialog.
    if (negdeal < 0 || swap < 0) {
      fPort->ShowInformation(Text(u"AcceptPacketMissing", "Missing order packet definition."));
      return;
    }
    if (!AuctionPacketKeepsParams(s.Code))
      params.Clear();
    const int chosen = fPort->ShowAuctionPacket(packets, negdeal, swap, params);
    // A negative answer means that nothing was chosen, so no packet opens.
    if (chosen >= 0)
      fPort->OpenOrderPacket(chosen);
  }

  TfmMain& fForm;
  std::shared_ptr<INegdealActionsPort> fPort;

 private:
  int64_t fLastTag = 0;
  // Dialog class names by job tag, for edits whose withdrawal has not reported back yet. Edit adds
  // an entry and EditWithdrawn removes it.
  std::map<int64_t, QString> fPendingEdits;
};

// Null without a context. The execute wrapper then passes an empty set, while the prepare wrapper
// skips its body.
TRvsParams* ParamsOf(const InterfacePtr<IRvsContext>& context) {
  return context ? context->GetParams() : nullptr;
}

} // namespace

void AddNegdealActionHandlers(TfmMain& form, TMainFormHandlers& handlers,
                              std::shared_ptr<INegdealActionsPort> port) {
  // The form owns this object through the component constructor. The handlers below keep the bare
  // pointer, so they must not be called once the form is gone.
  auto* actions = new TNegdealActions(form, std::move(port));
  using TBody = std::function<void(TNegdealActions&, const QString& sender, TRvsParams& params)>;
  const auto execute = [&handlers, actions](const char* name, TBody body) {
    handlers.Execute.insert(QString::fromLatin1(name),
                            [actions, body = std::move(body)](
                                TBasicAction* sender, const InterfacePtr<IRvsContext>& context) {
                              // A fresh empty set for each call, so that a body can read and write
                              // parameters even without a context. When the context has
                              // parameters, the body changes those directly.
                              TRvsParams none;
                              TRvsParams* params = ParamsOf(context);
                              body(*actions, sender ? sender->Name() : QString(),
                                   params ? *params : none);
                            });
  };
  const auto prepare = [&handlers, actions](const char* name, TBody body) {
    handlers.Prepare.insert(
        QString::fromLatin1(name),
        [actions, body = std::move(body)](TRvsContextAction* sender,
                                          const InterfacePtr<IRvsContext>& context) {
          // Preparing means changing the context's parameters, so without any there is nothing to
          // do.
          if (TRvsParams* params = ParamsOf(context))
            body(*actions, sender ? sender->Name() : QString(), *params);
        });
  };

  for (const QString& handler : NegdealUpdateHandlerNames()) {
    handlers.Update.insert(handler, [actions, handler](TBasicAction* sender) {
      auto* action = dynamic_cast<TCustomAction*>(sender);
      if (!action)
        return;
      // The snapshot is taken anew at each update, so the state follows the current row and
      // window. Both names are passed because one update handler can serve several actions.
      action->SetEnabled(NegdealUpdateEnabled(handler, action->Name(), actions->Snapshot()));
    });
  }

  // The dialogs the commands open: without them registered the commands are disabled.
  const auto dialog = [&handlers,
                       actions](const char* name,
                                std::function<QString(TNegdealActions&, const QString&)> of) {
    handlers.Dialogs.insert(QString::fromLatin1(name),
                            [actions, of = std::move(of)](TBasicAction* sender) {
                              return of(*actions, sender ? sender->Name() : QString());
                            });
  };
  // A new deal of the kind its command asks for (a swap from the swap commands) needs that
  // kind's dialog; the others the dialog of the current row's kind.
  dialog("NegdealExecute", [](TNegdealActions& a, const QString& sender) {
    // "?" marks a command that asks for no particular kind, and just then is the current row
    // looked at.
    const QChar requested = NegdealRequestedKind(sender);
    return a.DialogClass(requested != u'?' ? requested : a.Snapshot().InstrType);
  });
  for (const char* name : {"NegdealEditExecute", "NegdealCopyExecute", "NegdealAcceptExecute",
                           "NegdealCpEditExecute", "NegdealbookAcceptExecute"})
    dialog(name, [](TNegdealActions& a, const QString&) {
      return a.DialogClass(a.Snapshot().InstrType);
    });
  dialog("NegdealWdConditionExecute", [](TNegdealActions&, const QString& sender) {
    // The same choice is made in the NegdealWdConditionExecute body below. Change both together,
    // or the command would be enabled by one dialog and open the other.
    return SameIdentifier(sender, QStringLiteral("NegdealRejectCondition"))
               ? QStringLiteral("TdlgTransRejectNegdeals")
               : QStringLiteral("TdlgTransWdNegdeals");
  });

  execute("NegdealExecute", [](TNegdealActions& a, const QString& sender, TRvsParams& params) {
    const TNegdealSnapshot s = a.Snapshot();
    // The default counterparty is filled in just for the plain buy and sell commands; other
    // senders, such as the swap commands, go on without it.
    if (SameIdentifier(sender, QStringLiteral("NegdealBuy")) ||
        SameIdentifier(sender, QStringLiteral("NegdealSell")))
      a.DefaultCounterparty(params, false);
    // The kind returned here, not the one requested, picks the dialog, so this has to run before
    // DialogClass is asked.
    const QChar kind = PrepareNewNegdeal(params, NegdealRequestedKind(sender), s);
    // Under liquidation netting the deal is the netting member's.
    TLiquidationNetting::UpdateParams(params);
    a.ShowNegdealDialog(a.DialogClass(kind), params, ndmNew);
  });
  execute("NegdealEditExecute", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    a.Edit(params, a.Snapshot());
  });
  // A copy opens as a new deal, so unlike an edit it leaves the original on the market.
  execute("NegdealCopyExecute", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    a.DefaultCounterparty(params, false);
    a.ShowNegdealDialog(a.DialogClass(a.Snapshot().InstrType), params, ndmNew);
  });
  execute("NegdealAcceptExecute", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    a.ShowNegdealDialog(a.DialogClass(a.Snapshot().InstrType), params, ndmAccept);
  });
  execute("NegdealCpEditExecute", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    a.ShowNegdealDialog(a.DialogClass(a.Snapshot().InstrType), params, ndmCounter);
  });
  // Accepting from the deal book forces the default counterparty, whereas NegdealAcceptExecute
  // above leaves the counterparty of the parameters as it is.
  execute("NegdealbookAcceptExecute", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    a.DefaultCounterparty(params, true);
    a.ShowNegdealDialog(a.DialogClass(a.Snapshot().InstrType), params, ndmAccept);
  });
  // The window decides the reach: in a sent-deals window one deal goes by its number, elsewhere
  // the command withdraws by security.
  execute("NegdealWdExecute", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    const TNegdealSnapshot s = a.Snapshot();
    if (IsSentNegdealsWindow(s.Code)) {
      const QString text = Format(Text(u"ConfirmWdNegdeal", "withdraw negdeal #%s"),
                                  NegdealParamText(params, QStringLiteral("DEALNO")));
      if (a.Confirm(text, QStringLiteral("WD_NEGDEAL_BY_NUMBER"), false))
        a.fForm.ExecuteNoUI(QStringLiteral("WD_NEGDEAL_BY_NUMBER"), &params);
      // Returns after a No as well. Falling through would answer a declined single withdrawal with
      // the wider question about the whole security.
      return;
    }
    // Del outside a deal window withdraws nothing.
    if (s.HandlingShortCut)
      return;
    if (a.Confirm(Text(u"ConfirmWdSecNegdeals", "withdraw negdeals by security"),
                  QStringLiteral("WD_NEGDEAL"), false))
      a.fForm.ExecuteNoUI(QStringLiteral("WD_NEGDEAL"), &params);
  });
  execute("NegdealRejectExecute", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    const QString text = Format(Text(u"ConfirmNegdealReject", "reject negdeal #%s"),
                                NegdealParamText(params, QStringLiteral("DEALNO")));
    if (a.Confirm(text, QStringLiteral("WD_NEGDEAL_BY_NUMBER"), false))
      a.fForm.ExecuteNoUI(QStringLiteral("WD_NEGDEAL_BY_NUMBER"), &params);
  });
  // WD_NEGDEAL is also sent by the withdrawals by security and of sent or received deals. The
  // transaction name does not tell them apart, so the reach rests on the parameters.
  execute("NegdealWdOwnExecute", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    if (a.Confirm(Text(u"ConfirmWdOwnNegdeals", "withdraw all own negdeals"),
                  QStringLiteral("WD_NEGDEAL"), false))
      a.fForm.ExecuteNoUI(QStringLiteral("WD_NEGDEAL"), &params);
  });
  execute("NegdealWdSentExecute",
          [](TNegdealActions& a, const QString& sender, TRvsParams& params) {
            const bool wdAll = a.WdAllRight();
            QString text;
            // The received command is tested first, so it keeps its own wording even for a user
            // with the right to withdraw all. That right also goes into the confirmation as its
            // force argument, whichever text was chosen.
            if (SameIdentifier(sender, QStringLiteral("NegdealWdRecv")))
              text = Text(u"ConfirmWdRecvNegdeals", "reject all received negdeals");
            else if (wdAll)
              text = Text(u"ConfirmWdAllTENegdeals", "WITHDRAW ALL NEGDEALS ON THE MARKET");
            else
              text = Text(u"ConfirmWdSentNegdeals", "WITHDRAW NEGDEALS OF ALL USERS OF THE FIRM");
            if (a.Confirm(text, QStringLiteral("WD_NEGDEAL"), wdAll))
              a.fForm.ExecuteNoUI(QStringLiteral("WD_NEGDEAL"), &params);
          });
  execute("NegdealWdConditionExecute",
          [](TNegdealActions& a, const QString& sender, TRvsParams& params) {
            a.ShowTransactionDialog(SameIdentifier(sender, QStringLiteral("NegdealRejectCondition"))
                                        ? QStringLiteral("TdlgTransRejectNegdeals")
                                        : QStringLiteral("TdlgTransWdNegdeals"),
                                    &params);
          });
  execute("NegdealWdPktExecute", [](TNegdealActions& a, const QString& sender, TRvsParams& params) {
    a.WithdrawSelection(sender, params);
  });
  // These commands have fixed dialogs, whatever the current row is. One table feeds both the
  // execute and the dialog entry, so the two cannot name different classes.
  for (const auto& [name, complexDialog] :
       {std::pair{"NegdealComplexExecute", "TdlgTransNegdealComplex"},
        std::pair{"NegdealSwapComplexExecute", "TdlgTransNegdealSwapComplex"},
        std::pair{"NegdealComplexCPExecute", "TdlgTransNegdealComplexCP"},
        std::pair{"NegdealSwapComplexCPExecute", "TdlgTransNegdealSwapComplexCP"}}) {
    const QString className = QString::fromLatin1(complexDialog);
    execute(name, [className](TNegdealActions& a, const QString&, TRvsParams& params) {
      a.ShowTransactionDialog(className, &params);
    });
    // Keeps just a pointer to the name, which stays valid because it points to a string literal.
    handlers.Dialogs.insert(QString::fromLatin1(name), [text = complexDialog](TBasicAction*) {
      return QString::fromLatin1(text);
    });
  }
  execute("AuctionPacketExecute", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    a.AuctionPacket(params, a.Snapshot());
  });

  // Shared by withdrawing and rejecting, which both go out as WD_NEGDEAL_BY_NUMBER and so get the
  // same preparation.
  const auto wdPrepare = [](TNegdealActions& a, const QString&, TRvsParams& params) {
    NegdealWdPrepareParams(params, a.WdAllRight());
  };
  prepare("NegdealWdPrepare", wdPrepare);
  prepare("NegdealRejectPrepare", wdPrepare);
  prepare("NegdealWdConditionPrepare", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    NegdealWdConditionPrepareParams(params, a.WdAllRight(), a.Administrator(),
                                    AccessManager().UserType());
  });
  const auto traderPrepare = [](TNegdealActions& a, const QString&, TRvsParams& params) {
    NegdealTraderWithdrawParams(params, QStringLiteral("USERID"), a.Administrator(),
                                AccessManager().UserType());
  };
  prepare("NegdealWdNBPrepare", traderPrepare);
  prepare("NegdealWdOwnPrepare", traderPrepare);
  prepare("NegdealbookPrepare", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    NegdealbookPrepareParams(params, a.Snapshot().Code);
  });
  prepare("NegdealCopyPrepare", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    // The base price comes from the port, so without one this rule is skipped; the user-firm
    // adjustment below runs either way.
    if (a.fPort)
      ApplyBasePriceRule(params, a.fPort->SecurityBasePrice(params));
    a.fForm.AdjustUserFirmID(params);
  });
  prepare("NegdealAcceptPrepare", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    if (a.fPort)
      ApplyBasePriceRule(params, a.fPort->SecurityBasePrice(params));
  });
  prepare("ReceivedNegdealsPrepare", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    const TNegdealSnapshot s = a.Snapshot();
    // Without a port the list of pseudo firms is empty, and without a principal the session's firm
    // is empty too.
    ReceivedNegdealsPrepareParams(params, s.Administrator, s.AuctionPacketAvailable,
                                  a.SessionFirm(),
                                  a.fPort ? a.fPort->PseudoFirms() : QStringList());
  });
  prepare("SentNegdealsPrepare", [](TNegdealActions& a, const QString&, TRvsParams& params) {
    SentNegdealsPrepareParams(params, a.Administrator());
  });
}
