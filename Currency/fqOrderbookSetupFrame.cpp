/*
 * Adds two check boxes, three confirmation radio buttons and a footnote to the order-book setup
 * page it inherits. The button group ties the radio buttons to the indexes that ConfirmationIndex
 * and SetConfirmationIndex use, and a change of any box or button ends in MarkModified.
 */
#include "Currency/fqOrderbookSetupFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kHintColor = 0x808080;
constexpr int kHintSmaller = 3;

} // namespace

TfrSetupOrderbookGV::TfrSetupOrderbookGV(QWidget* parent) : TfrSetupOrderbook(parent) {
  auto* page = static_cast<QVBoxLayout*>(layout());
  // Above the stretch that closes the page.
  int at = page->count() - 1;
  BuySellButtons = new QCheckBox(tr("Quick order entry buttons (turbo mode)"), this);
  MarkBestQuotes = new QCheckBox(tr("Mark best quotes with large font"), this);
  // Each insertion pushes the stretch down: with 5 items on the inherited page, the four widgets
  // take places 4 to 7 and the stretch moves to 8.
  page->insertWidget(at++, BuySellButtons);
  page->insertWidget(at++, MarkBestQuotes);

  SecConfirmation = new QGroupBox(tr(" Request order confirmation by this security * "), this);
  auto* row = new QHBoxLayout(SecConfirmation);
  rbDefault = new QRadioButton(tr("Default"), SecConfirmation);
  rbAlways = new QRadioButton(tr("Always"), SecConfirmation);
  rbNever = new QRadioButton(tr("Never"), SecConfirmation);
  fConfirmations = new QButtonGroup(SecConfirmation);
  int index = 0;
  for (QRadioButton* radio : {rbDefault, rbAlways, rbNever}) {
    // The ids follow the order of the list, so reordering it would change what a confirmation
    // index means.
    fConfirmations->addButton(radio, index++);
    row->addWidget(radio);
  }
  row->addStretch();
  page->insertWidget(at++, SecConfirmation);
  TurboModeHint = new QLabel(tr("* No confirmations are requested when turbo mode is ON"), this);
  page->insertWidget(at, TurboModeHint);

  for (QCheckBox* box : {BuySellButtons, MarkBestQuotes})
    connect(box, &QCheckBox::toggled, this, [this] { BuySellButtonsClick(); });
  for (QRadioButton* radio : {rbDefault, rbAlways, rbNever})
    connect(radio, &QRadioButton::toggled, this, [this] { BuySellButtonsClick(); });
  rbDefault->setChecked(true);
}

int TfrSetupOrderbookGV::ConfirmationIndex() const {
  // checkedId is -1 when no button is checked, which reads as default.
  return std::max(fConfirmations->checkedId(), 0);
}

void TfrSetupOrderbookGV::SetConfirmationIndex(int index) {
  // An index outside 0 to 2 selects default, so 7 acts as 0.
  if (QAbstractButton* button = fConfirmations->button(index >= 0 && index <= 2 ? index : 0))
    button->setChecked(true);
}

// Moving from one radio button to another calls this twice, for the one going off and the one
// going on.
void TfrSetupOrderbookGV::BuySellButtonsClick() {
  MarkModified();
}

void TfrSetupOrderbookGV::showEvent(QShowEvent* event) {
  TfrSetupOrderbook::showEvent(event);
  if (fHintStyled)
    return;
  // Without the flag each showing would take off another 3 points: 9 would become 6, then 3.
  fHintStyled = true;
  QFont font = TurboModeHint->font();
  font.setPointSizeF(std::max(1.0, font.pointSizeF() - kHintSmaller));
  TurboModeHint->setFont(font);
  QPalette palette = TurboModeHint->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(QRgb(kHintColor)));
  TurboModeHint->setPalette(palette);
}
