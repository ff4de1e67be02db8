#include "Core/Packets/zoAcceptPacketDialog.h"

#include "Core/Packets/zoAcceptPacket.h"
#include "Core/Packets/zoOrderPacketDialog.h"
#include "Core/Packets/zoOrderPacketFrame.h"
#include "Core/Packets/zoOrderPackets.h"
#include "Platform/Rtl/Format.h"
#include "Platform/Rtl/TaskDialogService.h"
#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "libraries/Rvs/Source/Data/RvsRecordList.h"
#include "libraries/Rvs/Source/Data/RvsTables.h"
#include "libraries/TarvoLocale/Source/zoConsts.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString TextOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    return own->Message();
  return QString::fromUtf8(error.what());
}

} // namespace

TdlgBaseAcceptPacket::TdlgBaseAcceptPacket(QWidget* owner,
                                           std::unique_ptr<TAcceptPacketRules> rules,
                                           std::unique_ptr<TOrderPacketFrameRules> packet,
                                           std::unique_ptr<TRvsParams> action, int selected)
    : TdlgBase(owner), fPacket(std::move(packet)), fAction(std::move(action)),
      fRules(std::move(rules)), fSelected(selected) {
  setObjectName(QStringLiteral("dlgBaseAcceptPacket"));
  setWindowTitle(QStringLiteral("Create Accept Order Packet"));
  auto* layout = new QVBoxLayout(this);
  fHintMessage = new QLabel(
      Format(FormatPlural(QStringLiteral("%d %[order;orders] selected."), selected), selected),
      this);
  fHintMessage->setObjectName(QStringLiteral("HintMessage"));
  layout->addWidget(fHintMessage);
  fProgressLabel = new QLabel(QStringLiteral("Creating order packet..."), this);
  fProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
  fProgressLabel->setVisible(false);
  layout->addWidget(fProgressLabel);
  fNoOrdersHint = new QLabel(QStringLiteral("No orders has been selected yet."), this);
  fNoOrdersHint->setObjectName(QStringLiteral("NoOrdersHint"));
  fNoOrdersHint->setVisible(selected == 0);
  layout->addWidget(fNoOrdersHint);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  fSaveToPacket = new QPushButton(QStringLiteral("Save to Packet"), this);
  fSaveToPacket->setObjectName(QStringLiteral("Ok"));
  fSaveToPacket->setDefault(true);
  fSaveToFile = new QPushButton(QStringLiteral("Save to File..."), this);
  fSaveToFile->setObjectName(QStringLiteral("SaveToFile"));
  fCancel = new QPushButton(QStringLiteral("Cancel"), this);
  fCancel->setObjectName(QStringLiteral("Cancel"));
  for (QPushButton* button : {fSaveToPacket, fSaveToFile, fCancel})
    buttons->addWidget(button);
  layout->addLayout(buttons);
  UpdateActions();
  connect(fSaveToPacket, &QPushButton::clicked, this, [this] { SaveToPacketClick(); });
  connect(fSaveToFile, &QPushButton::clicked, this, [this] { SaveToFileClick(); });
  connect(fCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TdlgBaseAcceptPacket::~TdlgBaseAcceptPacket() {
  // The passes refer to the packet's rules; they go first.
  fRules.reset();
}

void TdlgBaseAcceptPacket::UpdateActions() {
  const bool accepted = InputAccepted();
  fSaveToPacket->setEnabled(accepted);
  fSaveToFile->setEnabled(accepted);
}

void TdlgBaseAcceptPacket::SaveToPacketClick() {
  // Enter presses the default button even while it is disabled.
  if (!InputAccepted())
    return;
  try {
    if (!fRules->Check())
      return;
    const int answer = fRules->ClearQuestion();
    if (answer == mrCancel)
      return;
    if (answer == mrYes)
      if (TRvsTable* table = fPacket->Table())
        table->Clear();
    fProgressLabel->setVisible(true);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    try {
      fAdded = fRules->Take();
    } catch (...) {
      QApplication::restoreOverrideCursor();
      fProgressLabel->setVisible(false);
      throw;
    }
    QApplication::restoreOverrideCursor();
    fProgressLabel->setVisible(false);
    ShowTaskDialog(this, TAcceptPacketRules::DoneText(fAdded), zoInformation, {mrOk});
    if (fAdded > 0)
      done(mrOk);
  } catch (const std::exception& error) {
    ShowTaskDialog(this, TextOf(error), zoError, {mrOk});
  }
}

void TdlgBaseAcceptPacket::SaveToFileClick() {
  if (!InputAccepted())
    return;
  try {
    if (!fRules->Check())
      return;
    QString fileName;
    int filterIndex = 1;
    if (!RunPacketFileDialog(this, QStringLiteral("Save Order Packet"),
                             QStringLiteral("CSV (comma-separated) (*.csv)|*.csv|Text Files "
                                            "(tab-separated) (*.txt)|*.txt"),
                             fileName, filterIndex, true))
      return;
    const int written = fRules->SaveToFile(fileName, filterIndex, FormatSettings::fromLocale());
    ShowTaskDialog(this, TAcceptPacketRules::DoneText(written, fileName), zoInformation, {mrOk});
    done(mrClose);
  } catch (const std::exception& error) {
    ShowTaskDialog(this, TextOf(error), zoError, {mrOk});
  }
}

bool& TdlgStoreOrdersToPacket::RememberedUseBalance() {
  static bool useBalance = false;
  return useBalance;
}

TdlgStoreOrdersToPacket::TdlgStoreOrdersToPacket(QWidget* owner,
                                                 std::unique_ptr<TAcceptPacketRules> rules,
                                                 std::unique_ptr<TOrderPacketFrameRules> packet,
                                                 std::unique_ptr<TRvsParams> action, int selected)
    : TdlgBaseAcceptPacket(owner, std::move(rules), std::move(packet), std::move(action),
                           selected) {
  setObjectName(QStringLiteral("dlgStoreOrdersToPacket"));
  setWindowTitle(QStringLiteral("Save Orders to Packet"));
  fUseBalance = new QCheckBox(QStringLiteral("Use Balance instead of Quantity"), this);
  fUseBalance->setObjectName(QStringLiteral("cbUseBalance"));
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, fUseBalance);
  auto* store = dynamic_cast<TStoreOrdersPacketRules*>(&Rules());
  const bool available = store && store->BalanceAvailable();
  fUseBalance->setEnabled(available);
  fUseBalance->setChecked(available && RememberedUseBalance());
  if (store)
    store->SetUseBalance(fUseBalance->isChecked());
  connect(fUseBalance, &QCheckBox::toggled, this, [store](bool checked) {
    if (store)
      store->SetUseBalance(checked);
  });
}

void TdlgStoreOrdersToPacket::done(int result) {
  if (result != mrCancel && fUseBalance->isEnabled())
    RememberedUseBalance() = fUseBalance->isChecked();
  TdlgBaseAcceptPacket::done(result);
}

TAcceptPacketDialogArgs::TAcceptPacketDialogArgs() = default;
TAcceptPacketDialogArgs::~TAcceptPacketDialogArgs() = default;
TAcceptPacketDialogArgs::TAcceptPacketDialogArgs(TAcceptPacketDialogArgs&& other) noexcept =
    default;
TAcceptPacketDialogArgs&
TAcceptPacketDialogArgs::operator=(TAcceptPacketDialogArgs&& other) noexcept = default;

void RegisterAcceptPacketDialogClass(const QString& name,
                                     TAcceptPacketDialogClass::TFactory factory) {
  RegisterClass(std::make_shared<TAcceptPacketDialogClass>(name, std::move(factory)));
}

std::shared_ptr<TAcceptPacketDialogClass> FindAcceptPacketDialogClass(const QString& name) {
  return name.isEmpty() ? nullptr : GetClassAs<TAcceptPacketDialogClass>(name);
}

void RegisterBaseAcceptPacketDialogs() {
  RegisterAcceptPacketDialogClass(kAcceptPacketDialog, [](TAcceptPacketDialogArgs args) {
    return std::make_unique<TdlgBaseAcceptPacket>(nullptr, std::move(args.Rules),
                                                  std::move(args.Packet), std::move(args.Action),
                                                  args.Selected);
  });
  RegisterAcceptPacketDialogClass(kStorePacketDialog, [](TAcceptPacketDialogArgs args) {
    return std::make_unique<TdlgStoreOrdersToPacket>(nullptr, std::move(args.Rules),
                                                     std::move(args.Packet), std::move(args.Action),
                                                     args.Selected);
  });
}
