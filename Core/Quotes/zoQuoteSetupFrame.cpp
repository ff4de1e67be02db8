/*
 * Builds the setup page for the display mode and options of a quotes window and shows a preview
 * picture that follows them. Clicks mark the page modified through the dialog's sheets and then
 * reload the picture, whose resource name is put together from the current state of the controls.
 * Setting the controls from code does neither, because the handlers listen to clicked.
 */
#include "Core/Quotes/zoQuoteSetupFrame.h"

#include "Core/Browse/zoBaseDisplayFrame.h"
#include "Core/Browse/zoDisplaySetupDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QVBoxLayout>

// The resources of a static library are registered by hand, outside any namespace.
static void InitQuotesPreviews() {
  // A function-local static is initialised once, so the resources are registered when the first
  // page is made and later pages skip it.
  static const bool kDone = [] {
    Q_INIT_RESOURCE(QuotesPreviews);
    return true;
  }();
  (void)kDone;
}

namespace {

constexpr int kPageWidth = 576;
constexpr int kPageHeight = 328;
// Every preview picture is this size; the room is kept from the start, since the picture is
// loaded only once the page shows, after the dialog has taken its size.
constexpr int kPreviewWidth = 120;
constexpr int kPreviewHeight = 84;

} // namespace

TfrSetupQuotes::TfrSetupQuotes(QWidget* parent) : QFrame(parent) {
  InitQuotesPreviews();
  resize(kPageWidth, kPageHeight);
  auto* page = new QVBoxLayout(this);

  DisplayMode = new QGroupBox(tr(" Display mode "), this);
  auto* modeRow = new QHBoxLayout(DisplayMode);
  auto* radios = new QVBoxLayout;
  ClassicMode = new QRadioButton(tr("Classic"), DisplayMode);
  AlternativeMode = new QRadioButton(tr("Alternative"), DisplayMode);
  SimpleMode = new QRadioButton(tr("Simple"), DisplayMode);
  fModes = new QButtonGroup(this);
  // The ids follow the order of the list: 0 classic, 1 alternative, 2 simple. DisplayModeClick and
  // the first digit of the preview name rely on these numbers, so reordering the buttons changes
  // the meaning of both.
  int id = 0;
  for (QRadioButton* radio : {ClassicMode, AlternativeMode, SimpleMode}) {
    fModes->addButton(radio, id++);
    radios->addWidget(radio);
    connect(radio, &QRadioButton::clicked, this, [this] { DisplayModeClick(); });
  }
  radios->addStretch();
  modeRow->addLayout(radios);
  ModePanel = new QFrame(DisplayMode);
  auto* panel = new QHBoxLayout(ModePanel);
  PreviewPanel2 = new QFrame(ModePanel);
  // A child widget does not paint its own palette background by default; without this the white
  // set below would not show.
  PreviewPanel2->setAutoFillBackground(true);
  QPalette white = PreviewPanel2->palette();
  white.setColor(QPalette::Window, Qt::white);
  PreviewPanel2->setPalette(white);
  auto* preview = new QVBoxLayout(PreviewPanel2);
  lbPreviewPanel2 = new QLabel(tr("PreviewPanel"), PreviewPanel2);
  lbPreviewPanel2->setAlignment(Qt::AlignCenter);
  ModePreview = new QLabel(PreviewPanel2);
  ModePreview->setAlignment(Qt::AlignCenter);
  ModePreview->setMinimumSize(kPreviewWidth, kPreviewHeight);
  preview->addWidget(lbPreviewPanel2);
  preview->addWidget(ModePreview, 1);
  panel->addWidget(PreviewPanel2);
  modeRow->addWidget(ModePanel, 1);
  page->addWidget(DisplayMode);

  Additional = new QGroupBox(tr(" Additional settings "), this);
  auto* options = new QVBoxLayout(Additional);
  AreaHilight = new QCheckBox(tr("Highlight buy/sell areas"), Additional);
  ShowSellFirst = new QCheckBox(tr("Show sell orders on top"), Additional);
  ShowBest = new QCheckBox(tr("Keep best quotes always visible"), Additional);
  KeepDepth = new QCheckBox(tr("Keep stable depth"), Additional);
  for (QCheckBox* box : {AreaHilight, ShowSellFirst, ShowBest, KeepDepth}) {
    options->addWidget(box);
    connect(box, &QCheckBox::clicked, this, [this, box] { ShowSellFirstClick(box); });
  }
  page->addWidget(Additional);
  page->addStretch();
}

int TfrSetupQuotes::DisplayModeIndex() const {
  return fModes->checkedId();
}

void TfrSetupQuotes::SetDisplayModeIndex(int index) {
  QAbstractButton* button = fModes->button(index);
  if (button != nullptr) {
    button->setChecked(true);
    return;
  }
  // No button of the index: none checked.
  fModes->setExclusive(false);
  // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for this
  // loop and restored after it. DisplayModeIndex then gives -1 and PreviewName an empty name.
  for (QAbstractButton* each : fModes->buttons())
    each->setChecked(false);
  fModes->setExclusive(true);
}

// The three digits are the mode, sell orders on top and highlighted areas: the simple mode with
// only the highlight on gives "quotes201". KeepDepth and ShowBest have no part in the name.
QString TfrSetupQuotes::PreviewName() const {
  const int mode = DisplayModeIndex();
  if (mode < 0 || mode > 2)
    return QString();
  return QStringLiteral("quotes%1%2%3")
      .arg(mode)
      .arg(ShowSellFirst->isChecked() ? 1 : 0)
      .arg(AreaHilight->isChecked() ? 1 : 0);
}

// Does nothing while the page has no dialog sheets to tell.
void TfrSetupQuotes::MarkModified() {
  if (fSheets != nullptr)
    fSheets->Changed();
}

void TfrSetupQuotes::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  UpdatePreview();
}

void TfrSetupQuotes::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  PageHidden();
}

void TfrSetupQuotes::DisplayModeClick() {
  MarkModified();
  // The alternative layout has neither a top side nor fillers.
  const bool alternative = DisplayModeIndex() == 1;
  // Both boxes are cleared before the picture is loaded, since the name reads ShowSellFirst. Going
  // back to another mode enables them again but does not restore their earlier ticks.
  for (QCheckBox* box : {ShowSellFirst, KeepDepth}) {
    box->setEnabled(!alternative);
    if (alternative)
      box->setChecked(false);
  }
  LoadPreviewImage();
}

void TfrSetupQuotes::ShowSellFirstClick(QObject* sender) {
  MarkModified();
  // The picture does not show whether the best quotes stay in view.
  if (sender != ShowBest)
    LoadPreviewImage();
}

void TfrSetupQuotes::LoadPreviewImage() {
  // Nothing is loaded for a page that is not on screen, so a change made while it is hidden leaves
  // the old picture until the next load.
  if (!isVisible())
    return;
  const QString name = PreviewName();
  if (name.isEmpty()) {
    ModePreview->setPixmap(QPixmap());
    return;
  }
  // Resource names are lower case: the name is matched without regard to case.
  ModePreview->setPixmap(QPixmap(QStringLiteral(":/quotes/%1.png").arg(name.toLower())));
}
