/*
 * Adds the depth and security information groups to the quotes setup page. The depth travels as
 * one number, with -1 for the server's own: ShowDepth spreads it over the two radio buttons and
 * the edit, and ChosenDepth reads it back. Edits by the user are limited to the allowed range and
 * reported through MarkModified of the base page.
 */
#include "Core/Quotes/zoOrderbookSetupFrame.h"

#include "libraries/TarvoControls/Source/TarvoNumberEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QRadioButton>

namespace {

constexpr int kPageHeight = 332;
// Two digits hold every depth.
constexpr int kDepthLength = 2;

} // namespace

TfrSetupOrderbook::TfrSetupOrderbook(QWidget* parent) : TfrSetupQuotes(parent) {
  resize(width(), kPageHeight);
  auto* page = static_cast<QVBoxLayout*>(layout());
  // Above the stretch that closes the quotes page.
  const int at = page->count() - 1;

  Depth = new QGroupBox(tr(" Orderbook depth "), this);
  auto* depthRow = new QHBoxLayout(Depth);
  DefaultDepth = new QRadioButton(tr("Default"), Depth);
  Specify = new QRadioButton(tr("Specified (1 - 20):"), Depth);
  auto* depths = new QButtonGroup(Depth);
  depths->addButton(DefaultDepth);
  depths->addButton(Specify);
  DepthValue = new TTarvoNumberEdit(Depth);
  DepthValue->SetFormat(nefInteger);
  DepthValue->SetMaxLength(kDepthLength);
  DepthValue->setMaximumWidth(60);
  depthRow->addWidget(DefaultDepth);
  depthRow->addWidget(Specify);
  depthRow->addWidget(DepthValue);
  depthRow->addStretch();
  // The toggled signal also fires for setChecked, so ShowDepth reaches this handler too, and one
  // switch runs it twice, once for each button. The strips' boxes below use clicked, which only
  // the user causes.
  for (QRadioButton* radio : {DefaultDepth, Specify})
    connect(radio, &QRadioButton::toggled, this, [this] { DefaultDepthClick(); });
  DepthValue->OnChange = [this](QObject*) { DepthValueChange(); };
  page->insertWidget(at, Depth);

  SecInfo = new QGroupBox(tr(" Show security information "), this);
  auto* strips = new QGridLayout(SecInfo);
  PriceInfo = new QCheckBox(tr("Top:"), SecInfo);
  PriceIndex = new QComboBox(SecInfo);
  DepthInfo = new QCheckBox(tr("Bottom:"), SecInfo);
  DepthIndex = new QComboBox(SecInfo);
  strips->addWidget(PriceInfo, 0, 0);
  strips->addWidget(PriceIndex, 0, 1);
  strips->addWidget(DepthInfo, 1, 0);
  strips->addWidget(DepthIndex, 1, 1);
  strips->setColumnStretch(1, 1);
  for (QCheckBox* box : {PriceInfo, DepthInfo})
    connect(box, &QCheckBox::clicked, this, [this] { PriceInfoClick(); });
  page->insertWidget(at + 1, SecInfo);

  DefaultDepth->setChecked(true);
  DepthValue->SetAsInteger(kMaxDepth);
  DepthValue->setEnabled(false);
  PriceIndex->setEnabled(false);
  DepthIndex->setEnabled(false);
}

void TfrSetupOrderbook::DefaultDepthClick() {
  DepthValue->setEnabled(Specify->isChecked());
  MarkModified();
}

// Pulls a number outside the range to the nearest limit: 0 becomes 1, 25 becomes 20, and 7 stays.
// Empty or invalid text is left alone, so the user can clear the edit and type a new number.
void TfrSetupOrderbook::DepthValueChange() {
  if (!DepthValue->Valid() || DepthValue->NumberText().trimmed().isEmpty())
    return;
  const int64_t depth = DepthValue->AsInteger();
  if (depth < kMinDepth)
    DepthValue->SetAsInteger(kMinDepth);
  else if (depth > kMaxDepth)
    DepthValue->SetAsInteger(kMaxDepth);
  MarkModified();
}

void TfrSetupOrderbook::PriceInfoClick() {
  MarkModified();
  PriceIndex->setEnabled(PriceInfo->isChecked());
  DepthIndex->setEnabled(DepthInfo->isChecked());
}

void TfrSetupOrderbook::ShowDepth(int depth) {
  if (depth < 0) {
    DefaultDepth->setChecked(true);
    DepthValue->SetAsInteger(kMaxDepth);
  } else {
    Specify->setChecked(true);
    DepthValue->SetAsInteger(depth);
  }
  // A radio button that is already checked emits no toggled signal, so the edit's state is set
  // here and not left to the handler.
  DepthValue->setEnabled(depth >= 0);
}

// With "Default" chosen the edit may still hold a number, such as the 20 ShowDepth puts there; it
// is ignored and -1 returned.
int TfrSetupOrderbook::ChosenDepth() const {
  return DefaultDepth->isChecked() ? -1 : EditedDepth();
}

int TfrSetupOrderbook::EditedDepth() const {
  if (!DepthValue->Valid() || DepthValue->NumberText().trimmed().isEmpty())
    return -1;
  return int(DepthValue->AsInteger());
}

QWidget* TfrSetupOrderbook::DepthEdit() const {
  return DepthValue;
}
