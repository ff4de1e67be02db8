/*
 * Lets the user choose markets and then boards, and shows connection state and warnings above the
 * lists. The constructor reads the MARKETS and BOARDS tables into fModel, which holds the
 * selection; the lists are filled from it on the first show. A click copies the list's selection
 * into the model, and the board list, summary and OK button are then refreshed from the model.
 * fFilling marks the times when code changes the lists, so that their signals are not taken for
 * clicks. Warnings take turns on a timer, and one about the key's expiry may join them when a
 * certificate job completes.
 */
#include "Core/ConnDialogs/zoSelectBoardsForm.h"

#include "Base/zoWindowUtils.h"
#include "Core/ConnDialogs/zoConnInfoFrame.h"
#include "Core/Session/zoJxt.h"
#include "Core/Session/zoUlso.h"
#include "Platform/Rtl/DateTime.h"
#include "Platform/Rtl/Format.h"
#include "libraries/Rvs/Source/Data/RvsColumns.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsRecords.h"
#include "libraries/Rvs/Source/Data/RvsStore.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Item data role under which ShowBoards keeps an entry's board. Selections are passed to the model
// by row position, not through this role.
constexpr int kBoardRole = Qt::UserRole + 1;

// A cell of a row as text; null when the table has no such column or the cell is null.
std::optional<QString> CellText(TRvsTable* table, TRvsRecord* record, const QString& field) {
  // The column is looked up first, so a table without that field yields a null cell and the value
  // is never asked for.
  if (!table->Columns()->FindColumn(field))
    return std::nullopt;
  const Variant value = record->GetDataN(field);
  if (value.IsNull() || value.IsEmpty())
    return std::nullopt;
  // A cell of blanks only becomes an empty string, which is still a value and differs from a null
  // cell.
  return VarToStr(value).trimmed();
}

// A null table gives an empty list. A missing MARKETNAME stays null so that the model can tell it
// from an empty name, while a missing id or status becomes an empty string.
std::vector<TBoardMarket> ReadMarkets(TRvsTable* table) {
  std::vector<TBoardMarket> markets;
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    TRvsRecord* record = table->Records()->Records(i);
    markets.push_back({CellText(table, record, QStringLiteral("MARKETID")).value_or(QString()),
                       CellText(table, record, QStringLiteral("MARKETNAME")),
                       CellText(table, record, QStringLiteral("STATUS")).value_or(QString())});
  }
  return markets;
}

// Here MARKETID is the field that may stay null: a board need not name a market, and the model is
// left to place it.
std::vector<TBoardRow> ReadBoards(TRvsTable* table) {
  std::vector<TBoardRow> boards;
  for (int i = 0; table && i < table->Records()->Count(); ++i) {
    TRvsRecord* record = table->Records()->Records(i);
    boards.push_back({CellText(table, record, QStringLiteral("BOARDID")).value_or(QString()),
                      CellText(table, record, QStringLiteral("BOARDNAME")).value_or(QString()),
                      CellText(table, record, QStringLiteral("MARKETID"))});
  }
  return boards;
}

// The label is a carrier for a text that may be translated. It is owned by its parent, never laid
// out, and read through text() at the time of use.
QLabel* HiddenText(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->hide();
  return label;
}

} // namespace

TdlgSelectBoards::TdlgSelectBoards(QWidget* owner, TUlsoManager* manager, TRvsStore* store)
    : TdlgBaseOkCancel(owner), fManager(manager), fStore(store),
      fReceiver(std::make_unique<TCertJobReceiver>([this](TTarvoJob* job) { CertsLoaded(job); })) {
  setObjectName(QStringLiteral("dlgSelectBoards"));
  setWindowTitle(QStringLiteral("Board Selection"));
  // Without a store, or without one of the tables, the dialog still opens, with the corresponding
  // list of records empty.
  TRvsTable* markets = fStore ? fStore->FindTable(QStringLiteral("MARKETS")) : nullptr;
  TRvsTable* boards = fStore ? fStore->FindTable(QStringLiteral("BOARDS")) : nullptr;
  fModel =
      std::make_unique<TSelectBoardsModel>(ReadMarkets(markets), ReadBoards(boards), BoardGroups());

  fConnInfo = new TfrmConnectionInfo(this);
  fConnInfo->setFixedHeight(41);
  fConnInfo->hide();
  fWarnings = new QFrame(this);
  fWarnings->setObjectName(QStringLiteral("pnWarnings"));
  fWarnings->setFixedHeight(41);
  fWarnings->hide();
  fWarningText = new QLabel(fWarnings);
  fWarningText->setObjectName(QStringLiteral("WarningText"));
  fWarningText->setWordWrap(true);
  QFont bold = fWarningText->font();
  bold.setBold(true);
  fWarningText->setFont(bold);
  QPalette dark = fWarningText->palette();
  dark.setColor(QPalette::WindowText, QColor::fromRgba(0xFF800000));
  fWarningText->setPalette(dark);
  auto* warningRow = new QHBoxLayout(fWarnings);
  warningRow->setContentsMargins(8, 2, 8, 2);
  warningRow->addWidget(fWarningText);

  fMultiConnectRequired = HiddenText(
      this, "MultiConnectRequired",
      QStringLiteral("This Trading System requires accompanying connection to the Clearing "
                     "System.\nClearing information will be unavailable."));
  fSecondaryNotConfigured = HiddenText(
      this, "SecondaryNotConfigured",
      QStringLiteral("This Trading System requires accompanying connection to the Clearing "
                     "System.\nConfigure the connection otherwise clearing information will be "
                     "unavailable."));
  // A template: CertsLoaded puts the expiry date in place of %s.
  fPrivateKeyExpires = HiddenText(this, "PrivateKeyExpires",
                                  QStringLiteral("Your certificate's key expires on %s\nYou must "
                                                 "update the certificate before the expiration "
                                                 "date."));
  fOtherBoards = HiddenText(this, "OtherBoards", QStringLiteral("Other"));
  fNotListed = HiddenText(this, "NotListed", QStringLiteral("not listed"));

  auto* marketsLabel = new QLabel(QStringLiteral("&Markets:"), this);
  marketsLabel->setObjectName(QStringLiteral("Markets"));
  fMarketList = new QListWidget(this);
  fMarketList->setObjectName(QStringLiteral("lbMarkets"));
  fMarketList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  marketsLabel->setBuddy(fMarketList);
  auto* boardsLabel = new QLabel(QStringLiteral("&Boards:"), this);
  boardsLabel->setObjectName(QStringLiteral("Boards"));
  fBoardList = new QListWidget(this);
  fBoardList->setObjectName(QStringLiteral("BoardList"));
  fBoardList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A placeholder row that stays, with the list disabled, until ShowBoards first clears it.
  fBoardList->addItem(QStringLiteral("<Choose markets first>"));
  fBoardList->setEnabled(false);
  boardsLabel->setBuddy(fBoardList);
  fSummary = new QLabel(QStringLiteral("Boards selected: %d of %d"), this);
  fSummary->setObjectName(QStringLiteral("Summary"));
  fSelectionHint = new QLabel(QStringLiteral("Select markets from the market list first. Then "
                                             "select boards from the board list."),
                              this);
  fSelectionHint->setObjectName(QStringLiteral("SelectionHint"));
  fSelectionHint->setWordWrap(true);
  FitListItemHeight(*fMarketList);
  FitListItemHeight(*fBoardList);
  for (QListWidget* list : {fMarketList, fBoardList})
    list->installEventFilter(this);
  // Connected after the placeholder has been added. From here on, changes of selection made by
  // code have to be covered by fFilling.
  connect(fMarketList, &QListWidget::itemSelectionChanged, this, [this] { MarketsClick(); });
  connect(fBoardList, &QListWidget::itemSelectionChanged, this, [this] { BoardListClick(); });

  auto* lists = new QGridLayout;
  lists->setContentsMargins(8, 8, 8, 0);
  lists->addWidget(marketsLabel, 0, 0);
  lists->addWidget(boardsLabel, 0, 1);
  auto* left = new QVBoxLayout;
  left->addWidget(fMarketList, 1);
  left->addWidget(fSummary);
  left->addWidget(fSelectionHint);
  lists->addLayout(left, 1, 0);
  lists->addWidget(fBoardList, 1, 1);
  lists->setColumnStretch(0, 1);
  lists->setColumnStretch(1, 1);
  auto* column = new QVBoxLayout(this);
  // The bottom stays free for the OK and Cancel buttons.
  column->setContentsMargins(0, 0, 0, 44);
  column->setSpacing(0);
  column->addWidget(fConnInfo);
  column->addWidget(fWarnings);
  column->addLayout(lists, 1);
  resize(496, 404);
  fMarketList->setFocus();

  // Only sets the pace of four seconds. The timer does not run until AddWarning starts it, so a
  // dialog without warnings never ticks.
  fWarningTimer.setInterval(4000);
  connect(&fWarningTimer, &QTimer::timeout, this, [this] { ShowNextWarning(); });
  // Comes last because it uses the frame, the hidden texts and the timer set up above.
  InitWarnings();
}

TdlgSelectBoards::~TdlgSelectBoards() = default;

// Without a principal session neither the connection strip nor any warning is set up. The
// connection strip is bound and shown for bridge sessions only.
void TdlgSelectBoards::InitWarnings() {
  TJxtClient* principal = fManager ? fManager->Principal() : nullptr;
  if (!principal)
    return;
  const bool bridge = principal->DllKind() == dllBridge;
  fConnInfo->setVisible(bridge);
  if (bridge)
    fConnInfo->Init(principal);
  fWarnings->hide();
  // Three outcomes when an accompanying connection is required: clearing enabled and configured
  // gives no warning, enabled but not configured asks for configuration, and not enabled says that
  // clearing information will be unavailable.
  if (fManager->MultiConnectRequired()) {
    if (fManager->ClearingEnabled()) {
      if (!fManager->IsSecondaryConfigured())
        AddWarning(fSecondaryNotConfigured->text());
    } else {
      AddWarning(fMultiConnectRequired->text());
    }
  }
  if (bridge) {
    // Certificates are requested only if the statistics call succeeds and the channel is encrypted
    // or signed. The answer arrives through fReceiver in CertsLoaded.
    TJxtConnStats stats{};
    if (principal->GetConnectionStats(stats, false) == 0 &&
        (stats.Properties & (kStatsEncrypted | kStatsSigned)) != 0)
      principal->GetConnectionCerts(fReceiver->Handler());
  }
}

void TdlgSelectBoards::CertsLoaded(TTarvoJob* job) {
  // A job of another type gives a null pointer here and is ignored, as is a job that failed; the
  // user is not told of either.
  auto* certs = dynamic_cast<TTarvoCertInfoJob*>(job);
  if (!certs || !certs->Success())
    return;
  // The date checked is that of the private key, not of the certificate itself. It is in seconds
  // since the epoch, the same unit as the current time passed beside it.
  const int64_t validTo = certs->MyCert().PrivateValidTo;
  if (!KeyExpiryDue(validTo, QDateTime::currentSecsSinceEpoch()))
    return;
  // The date is formed in UTC, as in the certificate dialog, so both name the same day.
  const TDateTime expiry = QDateTimeToDateTimeUtc(QDateTime::fromSecsSinceEpoch(validTo, Qt::UTC));
  AddWarning(Format(fPrivateKeyExpires->text(), FormatDateTime(QStringLiteral("dddddd"), expiry,
                                                               FormatSettings::fromLocale())));
}

void TdlgSelectBoards::AddWarning(const QString& text) {
  // If the list does not accept the text, nothing changes: the warning on show stays and the timer
  // keeps its phase.
  if (fWarningList.Add(text)) {
    ShowNextWarning();
    fWarnings->show();
    // Starting a running timer begins its interval again, so the text just set stays for a full
    // four seconds.
    fWarningTimer.start();
  }
}

void TdlgSelectBoards::ShowNextWarning() {
  // The timer and AddWarning both come through here; with an empty list the label is left as it
  // is.
  if (fWarningList.Count() > 0)
    fWarningText->setText(fWarningList.Next());
}

void TdlgSelectBoards::showEvent(QShowEvent* event) {
  TdlgBaseOkCancel::showEvent(event);
  // A dialog gets a show event each time it is shown again. Filling the lists a second time would
  // also read the summary template after it had been overwritten, so all of this runs once.
  if (fShownOnce)
    return;
  fShownOnce = true;
  // The texts as translated by now.
  fInfoStr = fSummary->text();
  FillMarkets();
  // Needed even after FillMarkets, which does not reach ShowBoards when the board list is
  // disabled.
  UpdateActions();
  // Comes after the lists are filled, since it measures the height of a real row.
  FitToBoards();
}

void TdlgSelectBoards::FillMarkets() {
  TSelectBoardsModel::TTexts texts;
  texts.OtherBoards = fOtherBoards->text();
  texts.NotListed = fNotListed->text();
  // Must precede the loop: the model takes the translated group names here, and its markets and
  // selection are read straight afterwards.
  fModel->Show(texts);
  // Each setSelected below emits a selection change. Unguarded, MarketsClick would run in the
  // middle of the fill and write a half-built selection back into the model.
  fFilling = true;
  fMarketList->clear();
  for (size_t i = 0; i < fModel->Markets().size(); ++i) {
    auto* item =
        new QListWidgetItem(fModel->Markets()[i].MarketName.value_or(QString()), fMarketList);
    item->setSelected(fModel->MarketSelection()[i]);
  }
  fFilling = false;
  // With no boards to offer yet, the list keeps its placeholder row and stays disabled.
  if (fModel->BoardListEnabled())
    ShowBoards();
}

// Rebuilds the whole board list from the model, so the model's selection must be up to date before
// the call. It clears fFilling at the end, so a caller that set the flag for its own work has to
// finish that work first.
void TdlgSelectBoards::ShowBoards() {
  fFilling = true;
  fBoardList->clear();
  QFont headerFont = fBoardList->font();
  headerFont.setBold(true);
  for (const TBoardListItem& entry : fModel->BoardItems()) {
    auto* item = new QListWidgetItem(entry.Text, fBoardList);
    item->setData(kBoardRole, entry.Board);
    // Headers are ordinary rows in bold. They count as rows, which keeps list positions in step
    // with BoardItems.
    if (entry.IsHeader())
      item->setFont(headerFont);
    item->setSelected(entry.Selected);
  }
  fBoardList->setEnabled(fModel->BoardListEnabled());
  fFilling = false;
  UpdateActions();
}

void TdlgSelectBoards::MarketsClick() {
  if (fFilling)
    return;
  // The model gets one flag for every row, in list order, because its markets were added to the
  // list in that same order.
  std::vector<bool> selected(size_t(fMarketList->count()));
  for (int i = 0; i < fMarketList->count(); ++i)
    selected[size_t(i)] = fMarketList->item(i)->isSelected();
  fModel->SetMarketSelection(selected);
  // The choice of markets decides which boards are offered, so the board list is rebuilt and not
  // merely refreshed.
  ShowBoards();
}

void TdlgSelectBoards::BoardListClick() {
  if (fFilling)
    return;
  // Header rows are included, so each flag's index matches the model's item. The list itself is
  // not rebuilt here; only the button and the summary change.
  std::vector<bool> selected(size_t(fBoardList->count()));
  for (int i = 0; i < fBoardList->count(); ++i)
    selected[size_t(i)] = fBoardList->item(i)->isSelected();
  fModel->SetBoardSelection(selected);
  UpdateActions();
}

bool TdlgSelectBoards::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == fMarketList || watched == fBoardList)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Tests for Ctrl among the modifiers, so Ctrl+Shift+A works as well.
    if (key->key() == Qt::Key_A && (key->modifiers() & Qt::ControlModifier)) {
      if (watched == fMarketList) {
        fModel->SelectAllMarkets();
        // The model already holds the new selection. The guard stops every setSelected from
        // sending an intermediate state back to it.
        fFilling = true;
        for (int i = 0; i < fMarketList->count(); ++i)
          fMarketList->item(i)->setSelected(fModel->MarketSelection()[size_t(i)]);
        fFilling = false;
      } else {
        // The list's items are not touched here: ShowBoards below recreates them with the
        // selection the model now has.
        fModel->SelectAllBoards();
      }
      ShowBoards();
      // Marks the key as handled, so the list does not run its own select-all on top of this one.
      return true;
    }
  }
  return TdlgBaseOkCancel::eventFilter(watched, event);
}

void TdlgSelectBoards::UpdateActions() {
  Ok()->setEnabled(fModel->OkEnabled());
  // fInfoStr is empty until the first show. Up to then the label must keep its template, which
  // showEvent still has to read.
  if (!fInfoStr.isEmpty())
    fSummary->setText(fModel->Summary(fInfoStr));
}

void TdlgSelectBoards::FitToBoards() {
  // The board list grows to show every board, group and market header, within the work area
  // of the screen less 64 at the top and the bottom.
  const int itemHeight = std::max(1, fBoardList->sizeHintForRow(0));
  const int need = fModel->NeededRows() * itemHeight;
  const int client = fBoardList->viewport()->height();
  if (client >= need)
    return;
  // Adds just the missing part to the window: 30 rows of 18 need 540, so with a viewport of 300 a
  // window of 404 grows to 404 + 540 - 300 = 644.
  int target = height() + need - client;
  // The 128 is the 64 at the top plus the 64 at the bottom. On a work area 700 high, the 644 above
  // would be cut to 572.
  if (QScreen* display = screen())
    target = std::min(target, display->availableGeometry().height() - 128);
  // The limit can fall below the present height on a small screen; the window is then left as it
  // is, never shrunk.
  if (target > height())
    resize(width(), target);
}
