#include "libraries/TarvoControls/Source/TarvoTabControl.h"

#include "libraries/TarvoControls/Source/TarvoTabControlModel.h"
#include "libraries/TarvoControls/Source/zoTabControlHelper.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionTab>
#include <QWheelEvent>

#include <utility>

TTarvoTabControl::TTarvoTabControl(QWidget* parent) : QTabBar(parent) {
  setDrawBase(false);
  setExpanding(false);
  connect(this, &QTabBar::currentChanged, this, &TTarvoTabControl::CurrentChanged);
}

TTarvoTabControl::~TTarvoTabControl() {
  if (fModel != nullptr)
    fModel->OnTabsChanged = nullptr;
}

void TTarvoTabControl::Bind(TTabControlModel* model) {
  if (fModel != nullptr)
    fModel->OnTabsChanged = nullptr;
  fModel = model;
  if (fModel != nullptr)
    fModel->OnTabsChanged = [guard = QPointer<TTarvoTabControl>(this)] {
      if (!guard.isNull())
        guard->Sync();
    };
  Sync();
}

void TTarvoTabControl::SetImages(std::vector<QIcon> images) {
  fImages = std::move(images);
  Sync();
}

bool TTarvoTabControl::AllowChange() const {
  if (fModel != nullptr)
    return fModel->AllowChange();
  return !OnChanging || OnChanging();
}

bool TTarvoTabControl::NoneChosen() const {
  return fModel != nullptr && fModel->TabIndex() < 0 && count() > 0;
}

void TTarvoTabControl::Sync() {
  if (fModel == nullptr)
    return;
  fSyncing = true;
  while (count() > fModel->Count())
    removeTab(count() - 1);
  for (int i = 0; i < fModel->Count(); ++i) {
    if (i >= count())
      TTabControlHelper::AddTab(*this, fModel->TabText(i), fModel->TabObject(i));
    TTabControlHelper::SetTabText(*this, i, fModel->TabText(i));
    TTabControlHelper::SetTabObject(*this, i, fModel->TabObject(i));
    TTabItemHelper(*this, i).SetTabVisible(fModel->TabVisible(i));
    setTabEnabled(i, fModel->TabEnabled(i));
    const int image = fModel->TabImageIndex(i);
    setTabIcon(i, image >= 0 && image < int(fImages.size()) ? fImages[size_t(image)] : QIcon());
  }
  setCurrentIndex(fModel->TabIndex());
  fSyncing = false;
  // Choosing no tab leaves Qt's current tab where it was: only the picture changes.
  update();
}

void TTarvoTabControl::CurrentChanged(int index) {
  if (fSyncing || fModel == nullptr)
    return;
  // The change was allowed before Qt made it.
  fModel->SetTabIndex(index);
  if (fModel != nullptr && currentIndex() != fModel->TabIndex())
    Sync();
}

void TTarvoTabControl::mousePressEvent(QMouseEvent* event) {
  const int target = tabAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && target >= 0 && target != currentIndex() &&
      !AllowChange()) {
    event->accept();
    return;
  }
  // Qt ignores a click on its current tab, which is drawn as not chosen here.
  if (event->button() == Qt::LeftButton && target >= 0 && target == currentIndex() &&
      NoneChosen()) {
    fModel->RequestTabIndex(target);
    event->accept();
    return;
  }
  QTabBar::mousePressEvent(event);
}

void TTarvoTabControl::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Left:
  case Qt::Key_Right:
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_Home:
  case Qt::Key_End:
    if (!AllowChange()) {
      event->accept();
      return;
    }
    break;
  default:
    break;
  }
  QTabBar::keyPressEvent(event);
}

void TTarvoTabControl::wheelEvent(QWheelEvent* event) {
  if (!AllowChange()) {
    event->accept();
    return;
  }
  QTabBar::wheelEvent(event);
}

void TTarvoTabControl::initStyleOption(QStyleOptionTab* option, int tabIndex) const {
  QTabBar::initStyleOption(option, tabIndex);
  // Qt greys the texts of the disabled tabs but its current one, which all tabs disabled
  // leave it.
  if (!(option->state & QStyle::State_Enabled))
    option->palette.setCurrentColorGroup(QPalette::Disabled);
  if (!NoneChosen())
    return;
  option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  option->selectedPosition = QStyleOptionTab::NotAdjacent;
}
