/*
 * Puts the signal manager's output on a toolbar button with a drop-down menu and sends clicks back
 * to it. The manager pushes entries and looks through the ISignalMenuUi methods; clicks fetch the
 * manager from the main form each time and do nothing if there is none.
 */
#include "Core/Signals/zoSignalsButton.h"

#include "Core/MainForm/zoBaseMainForm.h"
#include "Platform/Ui/ImageList.h"

#include <QMenu>
#include <QToolBar>

TSignalsButton::TSignalsButton(TfmBaseMain& core, const QString& caption, QToolBar* bar)
    : QToolButton(bar), fCore(core), fBar(bar), fMenu(new QMenu(this)), fCaption(caption) {
  setObjectName(QStringLiteral("SignalsMenu"));
  fMenu->setObjectName(QStringLiteral("SignalsSubmenu"));
  setText(caption);
  setMenu(fMenu);
  // The button's face opens the latest signal, and only the arrow beside it opens the menu.
  setPopupMode(QToolButton::MenuButtonPopup);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(this, &QToolButton::clicked, this, [this] {
    if (TSignalManager* manager = fCore.SignalManager())
      manager->ButtonClicked();
  });
}

TSignalButtonLook TSignalsButton::SavedSignalButton() {
  TSignalButtonLook look;
  look.Caption = fCaption;
  // Read from the live palette, which ShowSignalButton overwrites, so the result depends on being
  // asked before a blink colour is set.
  look.FontColor = palette().color(QPalette::ButtonText).rgba();
  return look;
}

bool TSignalsButton::SignalsToolbarVisible() {
  // Hidden by the user, not merely before the window first shows.
  return !fBar->isHidden();
}

void TSignalsButton::ShowSignalEntries(const std::vector<TSignalMenuEntry>& entries) {
  fMenu->clear();
  for (const TSignalMenuEntry& entry : entries) {
    QAction* action = entry.Separator ? fMenu->addSeparator() : fMenu->addAction(entry.Caption);
    action->setVisible(entry.Visible);
    if (entry.Separator)
      continue;
    action->setObjectName(entry.Code);
    // Without an image list or with an index outside it, the entry shows text alone.
    if (fImages && entry.ImageIndex >= 0 && entry.ImageIndex < fImages->Count())
      action->setIcon(fImages->Icon(entry.ImageIndex));
    action->setEnabled(entry.Visible);
    QFont font = action->font();
    font.setBold(entry.Bold);
    action->setFont(font);
    // Copied for the lambda, since `entry` belongs to the caller's list and may be gone when the
    // click arrives.
    const QString code = entry.Code;
    // Queued: the click rebuilds this menu, which must not go while it sends the click.
    connect(
        action, &QAction::triggered, this,
        [this, code] {
          if (TSignalManager* manager = fCore.SignalManager())
            manager->ItemClicked(code);
        },
        Qt::QueuedConnection);
  }
}

void TSignalsButton::ShowSignalButton(const TSignalButtonLook& look) {
  setText(look.Caption);
  // The picture of the most recent signal beside the text; none while nothing is active.
  if (fImages && look.ImageIndex >= 0 && look.ImageIndex < fImages->Count()) {
    setIcon(fImages->Icon(look.ImageIndex));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  } else {
    setIcon(QIcon());
    setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
  QPalette colours = palette();
  colours.setColor(QPalette::ButtonText, QColor::fromRgba(look.FontColor));
  setPalette(colours);
  // The toolbar paints its Window colour only with auto-fill on.
  fBar->setAutoFillBackground(look.Highlight);
  if (look.Highlight) {
    QPalette bar = fBar->palette();
    bar.setColor(QPalette::Window, QColor::fromRgba(look.HighlightColor));
    fBar->setPalette(bar);
  } else {
    // An empty palette drops the blink colour and lets the toolbar inherit its colours again.
    fBar->setPalette(QPalette());
  }
}
