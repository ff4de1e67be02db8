#pragma once
// TTarvoTabControl: a tab bar that may refuse the user a change of tab. Qt moves the
// current tab on a click, a key or the wheel without asking; here each of those asks first
// (OnChanging, or the bound model's AllowChange) and is dropped when refused. Changes the
// program makes (setCurrentIndex, the bound model's own) are never asked about.
//
// Bound to a TTabControlModel, the bar shows the model's tabs, keeps each tab's object in its
// data (TTabControlHelper) and hands the tab the user chose to the model. The model outlives
// the bar. A model that chooses no tab is drawn with none chosen, although a QTabBar with
// tabs always keeps a current one.

#include <QIcon>
#include <QTabBar>

#include <functional>
#include <vector>

class TTabControlModel;

class TTarvoTabControl : public QTabBar {
  Q_OBJECT

 public:
  explicit TTarvoTabControl(QWidget* parent = nullptr);
  ~TTarvoTabControl() override;

  void Bind(TTabControlModel* model);
  TTabControlModel* Model() const { return fModel; }

  // The pictures the bound model's tabs name by their image index.
  void SetImages(std::vector<QIcon> images);

  // Asked before the user moves to another tab of an unbound bar; false keeps the tab.
  std::function<bool()> OnChanging;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void initStyleOption(QStyleOptionTab* option, int tabIndex) const override;

 private:
  bool AllowChange() const;
  // The bound model chooses no tab: the bar's current tab is only Qt's leftover.
  bool NoneChosen() const;
  void Sync();
  void CurrentChanged(int index);

  TTabControlModel* fModel = nullptr;
  std::vector<QIcon> fImages;
  bool fSyncing = false;
};
