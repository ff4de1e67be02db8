/*
 * Builds the style editing controls and keeps them in step with a TStyleSchemeEditor. Control
 * events go into the editor's handlers; the editor answers through OnViewChanged, upon which
 * PullView copies its whole view back into the controls. That copying raises control events of its
 * own, so the editor is locked during PullView and fPulling is set while the list is refilled.
 * Counted edits leave the frame through OnChange. Nothing is shown on the right until Init
 * supplies a style set.
 */
#include "Core/Setup/zoStyleFrame.h"

#include "Core/Setup/zoColorBoxFrame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The row belongs to `parent`; callers add their controls through the row's layout and place the
// row themselves.
QWidget* NewRow(QWidget* parent, const char* name) {
  auto* row = new QWidget(parent);
  row->setObjectName(QLatin1String(name));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 2, 0, 2);
  return row;
}

// An empty family or a size of 0 or below keeps the default of QFont, the application's font;
// setPointSizeF accepts only sizes above 0.
QFont ToQFont(const TTarvoFont& font) {
  QFont result;
  if (!font.Family.isEmpty())
    result.setFamily(font.Family);
  if (font.Size > 0)
    result.setPointSizeF(font.Size);
  result.setBold(font.Bold);
  result.setItalic(font.Italic);
  result.setUnderline(font.Underline);
  result.setStrikeOut(font.StrikeOut);
  return result;
}

} // namespace

TfrStyleScheme::TfrStyleScheme(QWidget* parent) : TfrBase(parent) {
  setObjectName(QStringLiteral("frmStyles"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* left = new QVBoxLayout;
  auto* caption = new QLabel(tr("Items:"), this);
  caption->setObjectName(QStringLiteral("Items"));
  fItems = new QListWidget(this);
  fItems->setObjectName(QStringLiteral("lbItems"));
  left->addWidget(caption);
  left->addWidget(fItems, 1);
  layout->addLayout(left, 1);

  auto* values = new QVBoxLayout;
  auto* spacing = new QWidget(this);
  spacing->setObjectName(QStringLiteral("paSpacing"));
  spacing->setFixedHeight(16);
  values->addWidget(spacing);

  fPaColor = NewRow(this, "paColor");
  fCbColor = new QCheckBox(fPaColor);
  fCbColor->setObjectName(QStringLiteral("cbColor"));
  fItemColor = new QLabel(tr("Color:"), fPaColor);
  fItemColor->setObjectName(QStringLiteral("ItemColor"));
  fClColor = new TfrmColorBox(fPaColor);
  fClColor->setObjectName(QStringLiteral("clColor"));
  fPaColor->layout()->addWidget(fCbColor);
  fPaColor->layout()->addWidget(fItemColor);
  fPaColor->layout()->addWidget(fClColor);
  values->addWidget(fPaColor);

  fPaFont = NewRow(this, "paFont");
  fCbFont = new QCheckBox(fPaFont);
  fCbFont->setObjectName(QStringLiteral("cbFont"));
  fItemFont = new QLabel(tr("Font:"), fPaFont);
  fItemFont->setObjectName(QStringLiteral("ItemFont"));
  fTxFont = new QLabel(fPaFont);
  fTxFont->setObjectName(QStringLiteral("txFont"));
  fTxFont->setFrameShape(QFrame::StyledPanel);
  fTxFont->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The set's font is only taken over or inherited here: the button chooses nothing.
  fBtFont = new QToolButton(fPaFont);
  fBtFont->setObjectName(QStringLiteral("btFont"));
  fBtFont->setText(QStringLiteral("..."));
  fPaFont->layout()->addWidget(fCbFont);
  fPaFont->layout()->addWidget(fItemFont);
  fPaFont->layout()->addWidget(fTxFont);
  fPaFont->layout()->addWidget(fBtFont);
  values->addWidget(fPaFont);

  fPaBackColor = NewRow(this, "paBackColor");
  fBackColor = new QCheckBox(tr("Back color:"), fPaBackColor);
  fBackColor->setObjectName(QStringLiteral("BackColor"));
  fClBackColor = new TfrmColorBox(fPaBackColor);
  fClBackColor->setObjectName(QStringLiteral("clBackColor"));
  fPaBackColor->layout()->addWidget(fBackColor);
  fPaBackColor->layout()->addWidget(fClBackColor);
  values->addWidget(fPaBackColor);

  fPaForeColor = NewRow(this, "paForeColor");
  fForeColor = new QCheckBox(tr("Fore color:"), fPaForeColor);
  fForeColor->setObjectName(QStringLiteral("ForeColor"));
  fClForeColor = new TfrmColorBox(fPaForeColor);
  fClForeColor->setObjectName(QStringLiteral("clForeColor"));
  fPaForeColor->layout()->addWidget(fForeColor);
  fPaForeColor->layout()->addWidget(fClForeColor);
  values->addWidget(fPaForeColor);

  fPaSample = NewRow(this, "paSample");
  fSampleBack = new QFrame(fPaSample);
  fSampleBack->setObjectName(QStringLiteral("SampleBack"));
  fSampleBack->setFrameShape(QFrame::Box);
  // A child widget does not paint its palette's Window colour by itself, and PullView shows the
  // sample's background through that colour.
  fSampleBack->setAutoFillBackground(true);
  fSampleBack->setMinimumHeight(40);
  auto* sampleLayout = new QHBoxLayout(fSampleBack);
  fSampleText = new QLabel(tr("Sample text"), fSampleBack);
  fSampleText->setObjectName(QStringLiteral("SampleText"));
  fSampleText->setAlignment(Qt::AlignCenter);
  sampleLayout->addWidget(fSampleText);
  fPaSample->layout()->addWidget(fSampleBack);
  values->addWidget(fPaSample);
  values->addStretch(1);
  layout->addLayout(values, 1);

  // The colour boxes also report colours assigned by code, so PullView's assignments arrive here
  // too and are stopped by the editor's lock.
  fClColor->OnChange = [this](TfrmColorBox* box) { fEditor.ColorChange(box->Selected()); };
  fClBackColor->OnChange = [this](TfrmColorBox* box) { fEditor.BackColorChange(box->Selected()); };
  fClForeColor->OnChange = [this](TfrmColorBox* box) { fEditor.ForeColorChange(box->Selected()); };
  // The signal is clicked, not toggled: setChecked in PullView does not raise it, so only the
  // user's ticks arrive.
  connect(fCbColor, &QCheckBox::clicked, this, [this](bool on) { fEditor.ColorCheckClick(on); });
  connect(fCbFont, &QCheckBox::clicked, this, [this](bool on) { fEditor.FontCheckClick(on); });
  connect(fBackColor, &QCheckBox::clicked, this, [this](bool on) { fEditor.BackColorClick(on); });
  connect(fForeColor, &QCheckBox::clicked, this, [this](bool on) { fEditor.ForeColorClick(on); });
  connect(fItems, &QListWidget::itemClicked, this, [this] { lbItemsClick(); });
  // Covers moves by keyboard, which raise no itemClicked. A mouse click on another row raises both
  // signals; the second call finds its target already shown and does nothing.
  connect(fItems, &QListWidget::currentRowChanged, this, [this] {
    if (!fPulling)
      lbItemsClick();
  });
  fEditor.OnViewChanged = [this] { PullView(); };
  fEditor.OnChange = [this] {
    if (OnChange)
      OnChange(this);
  };
  // With no view pulled yet the rows would show empty values, so they stay hidden until PullView
  // decides on each.
  for (QWidget* row : {fPaColor, fPaFont, fPaBackColor, fPaForeColor, fPaSample})
    row->setVisible(false);
}

// Both callbacks capture this frame, so they are cut before the editor, a member, is torn down.
TfrStyleScheme::~TfrStyleScheme() {
  fEditor.OnViewChanged = nullptr;
  fEditor.OnChange = nullptr;
}

// The editor's Init can already pull the view, before the list holds the new entries. The list is
// filled next, and the last PullView also covers the cases where the editor announced no view,
// such as a set without entries.
void TfrStyleScheme::Init(TTarvoCustomScheme* scheme, TTarvoCustomStyles* origin, bool reset) {
  fEditor.Init(scheme, origin, reset);
  PullItems();
  PullView();
}

// The index has to be handed over first, as ItemsClick shows whatever index the editor holds. With
// no current row it is -1, which leaves the values as they are but ends editing.
void TfrStyleScheme::lbItemsClick() {
  fEditor.SetItemIndex(fItems->currentRow());
  fEditor.ItemsClick();
}

// Clearing the list moves its current row to -1. Without fPulling that would reach the editor as a
// selection, and the index read back below would be lost.
void TfrStyleScheme::PullItems() {
  fPulling = true;
  const auto done = qScopeGuard([this] { fPulling = false; });
  fItems->clear();
  for (const TStyleEntry& entry : fEditor.Items())
    fItems->addItem(entry.Caption);
  fItems->setCurrentRow(fEditor.ItemIndex());
}

void TfrStyleScheme::PullView() {
  // Filling the editors raises their changes: the editor ignores them while locked.
  fEditor.Lock();
  const auto unlock = qScopeGuard([this] { fEditor.Unlock(); });
  // A reference into the editor is enough: the lock keeps the colour boxes' echoes from changing
  // the view while it is being read.
  const TStyleFrameView& view = fEditor.View();
  // Applies the part that all value rows share. Colours and font text differ by row and are set
  // after each call.
  const auto row = [](QWidget* panel, QCheckBox* check, QWidget* editor,
                      const TStyleValueRow& values) {
    panel->setVisible(values.Visible);
    check->setVisible(values.CheckVisible);
    check->setEnabled(values.CheckEnabled);
    check->setChecked(values.Checked);
    editor->setEnabled(values.EditorEnabled);
  };
  row(fPaColor, fCbColor, fClColor, view.Color);
  fClColor->SetSelected(view.Color.Color);
  row(fPaFont, fCbFont, fBtFont, view.Font);
  // A set without a family of its own draws in the application's font.
  TTarvoFont shown = view.SampleFont;
  if (shown.Family.isEmpty())
    shown.Family = QFont().family();
  fTxFont->setText(StyleFontText(shown));
  // The label takes the unsubstituted font, since ToQFont falls back to the application's family
  // by itself. Only the text needs the name spelled out.
  fTxFont->setFont(ToQFont(view.SampleFont));
  row(fPaBackColor, fBackColor, fClBackColor, view.BackColor);
  fClBackColor->SetSelected(view.BackColor.Color);
  row(fPaForeColor, fForeColor, fClForeColor, view.ForeColor);
  fClForeColor->SetSelected(view.ForeColor.Color);
  fPaSample->setVisible(view.SampleVisible);
  QPalette sample = fSampleBack->palette();
  sample.setColor(QPalette::Window, QColor::fromRgba(view.SampleBack));
  fSampleBack->setPalette(sample);
  QPalette text = fSampleText->palette();
  // A fore colour of 0 is fully transparent and would make the text vanish, so opaque black takes
  // its place.
  text.setColor(QPalette::WindowText,
                QColor::fromRgba(view.SampleFore ? view.SampleFore : 0xFF000000));
  fSampleText->setPalette(text);
  fSampleText->setFont(ToQFont(view.SampleFont));
}
