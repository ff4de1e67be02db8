/*
 * Keeps one tool button for each user sheet the manager reports. AddButton and RemoveButton change
 * the button list, the exclusive group and the toolbar's actions together and then renumber the
 * hints; with a manager whose status is not mdiRegular they skip the renumbering, and the hints
 * wait for a RewriteHints call. A click runs the other way: Clicked looks up the button's sheet
 * and activates it on the board that owns it.
 */
#include "Core/Desktop/zoMDISheetToolBar.h"

#include "Core/Desktop/zoMDISheetBar.h"
#include "Platform/Ui/ImageList.h"

#include <QAction>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr int kTextPadding = 8;
constexpr int kImageWidth = 16;

} // namespace

TSheetToolBar::TSheetToolBar(IMDIManagerHost& host, TImageList* images, QWidget* parent)
    : QToolBar(parent), fHost(host), fImages(images), fGroup(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("SheetsToolbar"));
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Checking one button releases the one checked before, so PressButton has only the new one to
  // set.
  fGroup->setExclusive(true);
}

TSheetToolBar::~TSheetToolBar() = default;

void TSheetToolBar::SetManager(TMDIManager* manager) {
  fManager = manager;
}

TSheetToolBar::TButton* TSheetToolBar::Find(const TMDILayer* layer) {
  for (TButton& button : fButtons)
    if (button.Layer == layer)
      return &button;
  return nullptr;
}

const TSheetToolBar::TButton* TSheetToolBar::Find(const TMDILayer* layer) const {
  return const_cast<TSheetToolBar*>(this)->Find(layer);
}

QToolButton* TSheetToolBar::ButtonOf(const TMDILayer* layer) const {
  const TButton* button = Find(layer);
  return button ? button->Button.data() : nullptr;
}

void TSheetToolBar::AddButton(TMDILayer* layer) {
  // Sheet 0 gets no button, and a second call for the same sheet changes nothing.
  if (!layer || layer->Index() < 1 || Find(layer))
    return;
  auto* button = new QToolButton(this);
  button->setCheckable(true);
  button->setAutoRaise(true);
  fGroup->addButton(button);
  // The signal is clicked, which setChecked does not emit, so pressing a button from code does not
  // activate its sheet again.
  connect(button, &QToolButton::clicked, this, [this, button] { Clicked(button); });
  // The position among the toolbar's items: after the host's leading ones, in sheet order.
  const QList<QAction*> items = actions();
  // With one leading button, sheet 1 lands at 1 + 1 - 1 = 1, right behind it. A negative start
  // counts as 0, and a position past the last item appends the button.
  const int at = std::max(fHost.GetSheetButtonsStart(), 0) + layer->Index() - 1;
  QAction* before = at < items.size() ? items.at(at) : nullptr;
  QAction* action = before ? insertWidget(before, button) : addWidget(button);
  fButtons.push_back({layer, button, action});
  Update(fButtons.back());
  TMDIBoard* board = layer->Owner();
  button->setChecked(board && board->ActiveLayer() == layer);
  if (!fManager || fManager->Status() == mdiRegular)
    RewriteHints();
}

void TSheetToolBar::RemoveButton(TMDILayer* layer) {
  const auto it = std::find_if(fButtons.begin(), fButtons.end(),
                               [layer](const TButton& button) { return button.Layer == layer; });
  if (it == fButtons.end())
    return;
  removeAction(it->Action);
  // The guarded pointer is null if Qt has already destroyed the button, so it is not deleted
  // twice.
  if (it->Button) {
    fGroup->removeButton(it->Button);
    delete it->Button.data();
  }
  // The entry must be gone before RewriteHints runs, or the removed sheet would still take up a
  // rank.
  fButtons.erase(it);
  if (!fManager || fManager->Status() == mdiRegular)
    RewriteHints();
}

void TSheetToolBar::PressButton(TMDILayer* layer) {
  if (TButton* button = Find(layer); button && button->Button)
    button->Button->setChecked(true);
}

void TSheetToolBar::RefreshButton(TMDILayer* layer) {
  if (TButton* button = Find(layer))
    Update(*button);
}

void TSheetToolBar::Update(TButton& button) {
  if (!button.Button)
    return;
  QToolButton* widget = button.Button;
  const QString text = SheetButtonText(*button.Layer, fHost.ShowLayerCaptions());
  widget->setText(text);
  widget->setToolTip(SheetButtonHint(*button.Layer));
  const int icon = button.Layer->Icon();
  // An index outside the image list shows no icon and adds no image width.
  const bool hasImage = fImages && icon >= 0 && icon < fImages->Count();
  widget->setIcon(hasImage ? fImages->Icon(icon) : QIcon());
  widget->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly
                                            : Qt::ToolButtonTextBesideIcon);
  // A 40 pixel text with an image gives 40 + 8 + 16 = 64; an icon-only button gives 0 + 8 + 16 =
  // 24. The lower limit below then keeps a button at least as wide as its minimum height hint.
  const int width = QFontMetrics(widget->font()).horizontalAdvance(text) + kTextPadding +
                    (hasImage ? kImageWidth : 0);
  widget->setFixedWidth(std::max(width, widget->minimumSizeHint().height()));
}

void TSheetToolBar::RewriteHints() {
  // The manager reports a removal while the sheet is still on its board, so the sheets'
  // own indexes may still count it: a button's number is its rank among the buttons left.
  std::vector<const TButton*> order;
  order.reserve(fButtons.size());
  for (const TButton& button : fButtons)
    order.push_back(&button);
  // If sheet 2 of 3 is being removed, sheet 3 may still report index 3, but it ranks second here
  // and gets Alt+2.
  std::stable_sort(order.begin(), order.end(), [](const TButton* left, const TButton* right) {
    return left->Layer->Index() < right->Layer->Index();
  });
  for (size_t rank = 0; rank < order.size(); ++rank) {
    const TButton& button = *order[rank];
    if (!button.Button)
      continue;
    // The caption, not the button's text: an icon-only button still names its sheet.
    button.Button->setToolTip(button.Layer->Caption() + SheetShortcutSuffix(int(rank) + 1));
  }
  updateGeometry();
}

int TSheetToolBar::ContentWidth() const {
  int width = 4;
  for (QAction* action : actions()) {
    QWidget* widget = widgetForAction(action);
    // Items without a widget, hidden items and separators add nothing to the width.
    if (!widget || !action->isVisible() || action->isSeparator())
      continue;
    const QMargins margins = widget->contentsMargins();
    width += widget->width() + margins.left() + margins.right();
  }
  return width;
}

void TSheetToolBar::Clicked(QToolButton* button) {
  for (const TButton& entry : fButtons) {
    if (entry.Button != button)
      continue;
    TMDIBoard* board = entry.Layer->Owner();
    const int index = entry.Layer->Index();
    if (board && index >= 1)
      board->SetActive(index);
    return;
  }
}
