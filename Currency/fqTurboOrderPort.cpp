/*
 * Answers the quick order panel's questions from the running terminal and passes its orders on.
 * Calls look the main window up afresh through TfmMain::MainForm() instead of keeping it, and a
 * missing window, session, table or profile becomes a plain answer such as false, 0, an empty
 * string or nullopt. DescribeSecurity gathers the facts of a record, the account, client code and
 * broker reference lookups supply an order's details, and Validate, ConfirmSilently, Execute and
 * OpenDialog take its parameters.
 */
#include "Currency/fqTurboOrderPort.h"

#include "Base/zoAccessManager.h"
#include "Base/zoKQSettings.h"
#include "Core/Connection/zoJxtTables.h"
#include "Core/MainForm/IdleMonitor.h"
#include "Core/MainForm/zoBaseMainFormActions.h"
#include "Core/Session/zoUlso.h"
#include "Core/TransDialogs/zoTransTypes.h"
#include "Core/ValueSets/zoValueSets.h"
#include "Currency/fqMainForm.h"
#include "Currency/fqOTCT.h"
#include "Currency/fqSettings.h"
#include "Currency/fqTransConfirmDialog.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "Repository/TransElem/zoTransElemQtyAFrame.h"
#include "Repository/TransElem/zoTransElemTrdAccFrame.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QWidget>

namespace {

// A null row, a row without a table, a missing column and a null value all give an empty string,
// so callers can't tell these cases from a blank field.
QString Trimmed(TRvsRecord* row, const char* name) {
  TRvsColumn* column = row != nullptr && row->Table() != nullptr
                           ? row->Table()->Columns()->FindColumn(QLatin1String(name))
                           : nullptr;
  if (column == nullptr || row->GetIsNullC(column))
    return QString();
  return VarToStr(row->GetDataC(column)).trimmed();
}

// The main window's port.
class TMainWindowTurboPort : public ITurboOrderPort {
 public:
  // The parent widget is kept as a plain pointer and not owned: it has to outlive the dialogs this
  // port shows over it.
  TMainWindowTurboPort(QWidget* popupParent, std::function<QString()> noAccountText,
                       std::function<std::pair<QString, QString>()> warningTexts)
      : fNoAccountText(std::move(noAccountText)), fWarningTexts(std::move(warningTexts)),
        fParent(popupParent) {}

  bool IsAdministrator() override {
    TfmMain* main = TfmMain::MainForm();
    return main != nullptr && main->IsAdministrator();
  }
  // Asks the access rights about the catalogue's "OrderFromMenu" action; without a main window, a
  // catalogue or that action, ordering counts as not accessible.
  bool OrderAccessible() override {
    TfmMain* main = TfmMain::MainForm();
    TBaseMainFormActions* actions = main != nullptr ? main->ActionCatalogue() : nullptr;
    TCustomAction* action =
        actions != nullptr ? actions->FindAction(QStringLiteral("OrderFromMenu")) : nullptr;
    return action != nullptr && AccessManager().Accessible(action);
  }
  // Needs a non-null record that belongs to a table, since the table is used unchecked. Fields
  // that can't be found out keep the defaults of TTurboSecurity.
  TTurboSecurity DescribeSecurity(TRvsRecord* security) override {
    TTurboSecurity facts;
    facts.Board = Trimmed(security, "SECBOARD");
    TRvsColumn* code = security->Table()->Columns()->FindColumn(QStringLiteral("SECCODE"));
    if (code != nullptr)
      facts.SecCode = security->GetDataC(code);
    facts.OtcRecord = IsOtctRecord(security);
    facts.Gold = IsXauRecord(security);
    facts.FaceUnit = Trimmed(security, "FACEUNIT");
    TfmMain* main = TfmMain::MainForm();
    TRvsStore* store = main != nullptr ? main->MainStore() : nullptr;
    auto* table = dynamic_cast<TRvsTable*>(security->Table());
    if (store != nullptr && table != nullptr) {
      // The calls fill the facts one by one, so a throw in the middle keeps what was already read:
      // if LotSize throws, Decimals stays set while the lot size, the step and the type keep their
      // defaults.
      try {
        TSecuritiesTable securities(store, table);
        facts.Decimals = securities.Decimals(security);
        facts.LotSize = securities.LotSize(security);
        facts.MinStep = securities.MinStepFixed(security, false);
        facts.InstrType = securities.InstrType(security);
      } catch (const Exception&) {
        // A table without the securities' columns: the record's own values below.
      }
    }
    // Reached with a null type when there was no store, the table was of another class, a call
    // above threw or the type itself was null. The first character of INSTRTYPE then serves, and a
    // blank column leaves the type null.
    if (facts.InstrType.isNull()) {
      const QString type = Trimmed(security, "INSTRTYPE");
      facts.InstrType = type.isEmpty() ? QChar() : type.front();
    }
    if (main != nullptr)
      facts.OrderMethods =
          main->Ulso() != nullptr ? main->Ulso()->BoardOrderMethods(facts.Board, 0) : 0;
    return facts;
  }
  QString FirmId() override {
    TfmMain* main = TfmMain::MainForm();
    return main != nullptr && main->Ulso() != nullptr ? main->Ulso()->FirmID() : QString();
  }
  // A missing value set and a set without a default both end up as an empty account here, and in
  // either case the provider, if one is installed, gets its turn with the board and the firm.
  QString DefaultAccount(const QString& board, const QString& firm) override {
    QString account = SetDefault(vstTrdAccs, board).value_or(QString());
    if (account.isEmpty() && DefaultTrdAccProvider)
      DefaultTrdAccProvider(board, firm, account);
    return account;
  }
  // Unlike DefaultAccount, this keeps the two cases apart: nullopt means there is no value set at
  // all, an empty string that the set has no default for the board.
  std::optional<QString> DefaultClientCode(const QString& board) override {
    return SetDefault(vstClientCodes, board);
  }
  // Scans the whole table and answers only when exactly one row fits. A single fitting row with a
  // blank REFERENCE gives an empty string, not nullopt.
  std::optional<QString> BrokerRef(const QString& account, const QString& clientCode,
                                   const QString& board) override {
    TfmMain* main = TfmMain::MainForm();
    TRvsStore* store = main != nullptr ? main->MainStore() : nullptr;
    TRvsTable* refs =
        store != nullptr ? store->FindTable(QStringLiteral("SYS_BROKERREFS")) : nullptr;
    if (refs == nullptr)
      return std::nullopt;
    std::optional<QString> found;
    int matches = 0;
    for (int i = 0; i < refs->Records()->Count(); ++i) {
      TRvsRecord* row = refs->Records()->Records(i);
      // A row with a blank board fits every board. With one such row and another for the asked
      // board, both under the same account and client code, matches reaches 2 and the answer is
      // nullopt, even if their references are equal.
      const QString rowBoard = Trimmed(row, "SECBOARD");
      if (Trimmed(row, "ACCOUNT") != account || Trimmed(row, "CLIENTCODE") != clientCode ||
          (!rowBoard.isEmpty() && rowBoard != board))
        continue;
      found = Trimmed(row, "REFERENCE");
      ++matches;
    }
    return matches == 1 ? found : std::nullopt;
  }
  // Without a main window or its session nothing is validated and the answer is 2.
  int Validate(const QString& transaction, TRvsParams& params) override {
    TfmMain* main = TfmMain::MainForm();
    return main != nullptr && main->Ulso() != nullptr
               ? main->Ulso()->ValidateTransaction(fParent, transaction, &params)
               : 2;
  }
  // The transaction name goes in twice, and cfNever is the one flag passed.
  bool ConfirmSilently(bool otc, QChar instrType, const QString& transaction,
                       const TRvsParams& params) override {
    (void)otc;
    (void)instrType;
    return TdlgTransConfirmationFQ::Confirm(fParent, transaction, transaction, &params,
                                            TConfirmFlags{cfNever});
  }
  void Execute(const QString& transaction, const TRvsParams& params) override {
    if (TfmMain* main = TfmMain::MainForm())
      main->ExecuteNoUI(transaction, &params);
  }
  // The instrument type picks the dialog class. The board's order methods matter only for an
  // over-the-counter deal, with 0 standing in when there is no session.
  void OpenDialog(bool otc, QChar instrType, const TRvsParams& params) override {
    TfmMain* main = TfmMain::MainForm();
    if (main == nullptr)
      return;
    const QString board = VarToStr(params.Get(QStringLiteral("SECBOARD"))).trimmed();
    const QString dialogClass =
        otc ? main->GetNegdealDialogClass(
                  instrType, main->Ulso() ? main->Ulso()->BoardOrderMethods(board, 0) : 0, false)
            : main->GetOrderDialogClass(instrType, false);
    main->OpenDialogClass(dialogClass, params);
  }
  void ShowNoDefaultAccount() override {
    ShowTaskDialog(fParent, fNoAccountText(), zoInformation, {mrOk});
  }
  // Returns the state of the dialog's check box, which starts unticked. The title and text are
  // fetched at each showing, so a later translation is picked up.
  bool ShowTurboWarning() override {
    bool checked = false;
    const auto [title, text] = fWarningTexts();
    ShowTaskDialog(fParent, title, zoInformation, {mrOk}, 0, mrNone, &checked, text);
    return checked;
  }
  // Without a profile the warning counts as not yet fired, and SetTurboWarningFired then has
  // nowhere to record it.
  bool TurboWarningFired() override {
    const TGVProfile* profile = Profile();
    return profile != nullptr && profile->TurboModeWarningFired;
  }
  void SetTurboWarningFired(bool value) override {
    if (TGVProfile* profile = Profile())
      profile->TurboModeWarningFired = value;
  }
  int TurboLockTimeout() override {
    const TGVProfile* profile = Profile();
    return profile != nullptr ? profile->TurboModeLockTimeout : 0;
  }
  int TurboOffTimeout() override {
    const TGVProfile* profile = Profile();
    return profile != nullptr ? profile->TurboModeOffTimeout : 0;
  }
  // Asks for six presets, index 0 to 5, and leaves out those that come back not allowed. The list
  // can therefore be shorter, and a position in it need not be the preset's index: with preset 1
  // refused, preset 2 sits at position 1.
  std::vector<TQuickQuantity> QuickQuantities(TRvsRecord* security) override {
    std::vector<TQuickQuantity> presets;
    for (int index = 0; index < 6; ++index) {
      // Set again on each round, so that one refused preset can't carry over to the next.
      bool allowed = true;
      const QString caption = TfrmTransElemQtyA::FormatButtonCaption(security, index, allowed);
      if (allowed)
        presets.push_back({caption, TfrmTransElemQtyA::GetButtonLots(security, index)});
    }
    return presets;
  }
  int32_t Now() override { return TIdleMonitor::CurrentTime(); }
  int32_t LastInputTime() override { return TIdleMonitor::LastInputTime(); }

 private:
  std::function<QString()> fNoAccountText;
  std::function<std::pair<QString, QString>()> fWarningTexts;
  // Turns the exception of GVProfile() into null, so the profile getters can fall back to false or
  // 0 instead of throwing into the panel.
  static TGVProfile* Profile() {
    try {
      return GVProfile();
    } catch (const Exception&) {
      return nullptr;
    }
  }
  // Three outcomes: nullopt without a main window or the value set, an empty string when the
  // board's default is null or empty, otherwise the trimmed default.
  static std::optional<QString> SetDefault(TValueSetType kind, const QString& board) {
    TfmMain* main = TfmMain::MainForm();
    TValueSets* sets = main != nullptr ? main->ValueSets() : nullptr;
    TValueSet* set = sets != nullptr ? sets->GetSet(kind) : nullptr;
    if (set == nullptr)
      return std::nullopt;
    const Variant value = set->GetDefault(board);
    return value.IsNull() || value.IsEmpty() ? QString() : VarToStr(value).trimmed();
  }

  QWidget* fParent;
};

} // namespace

std::unique_ptr<ITurboOrderPort>
MakeMainWindowTurboPort(QWidget* popupParent, std::function<QString()> noAccountText,
                        std::function<std::pair<QString, QString>()> warningTexts) {
  return std::make_unique<TMainWindowTurboPort>(popupParent, std::move(noAccountText),
                                                std::move(warningTexts));
}
