#pragma once
// The rules of a tab control without widgets: its tabs (a text and an object each, the
// object not owned), the selected tab and the question asked before the user changes it.
//
// The view asks RequestTabIndex for a change the user makes (a click, a key): OnChanging
// may refuse it. The program's own changes (SetTabIndex, DeleteTab) are never refused.
// OnChange follows every change of the selected tab, inside an update too: a handler tells
// the program's rearranging from the user's choice by Updating().

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class TTabControlModel {
 public:
  TTabControlModel() = default;
  ~TTabControlModel();
  TTabControlModel(const TTabControlModel&) = delete;
  TTabControlModel& operator=(const TTabControlModel&) = delete;

  int Count() const { return int(fTabs.size()); }
  // The tab of an index out of range raises EListError.
  QString TabText(int index) const;
  void SetTabText(int index, const QString& text);
  QObject* TabObject(int index) const;
  void SetTabObject(int index, QObject* object);
  bool TabVisible(int index) const;
  void SetTabVisible(int index, bool visible);
  // A disabled tab is shown greyed and the user cannot choose it; the program still may.
  bool TabEnabled(int index) const;
  void SetTabEnabled(int index, bool enabled);
  // The tab's picture in the view's image list; -1 (the default) shows none.
  int TabImageIndex(int index) const;
  void SetTabImageIndex(int index, int imageIndex);
  // A new last tab; its index. The first tab of an empty control becomes the selected one.
  int AddTab(const QString& text, QObject* object = nullptr);
  // Removes the tab. The selection keeps its tab; when that was the one removed, it moves to
  // the tab now at its place (the new last when it was the last; -1 when none is left).
  void DeleteTab(int index);
  // The tab whose object is `object`, searched from the last; -1 when none holds it.
  int IndexOfObject(const QObject* object) const;

  // The selected tab, -1 for none.
  int TabIndex() const { return fTabIndex; }
  // Selects the tab (an index out of range selects none); OnChange when it changed.
  void SetTabIndex(int index);
  // The user's choice of a tab: OnChanging is asked first; true when the tab is selected.
  bool RequestTabIndex(int index);
  // Whether the user may leave the selected tab now (OnChanging's answer, true without one).
  bool AllowChange() const;

  void BeginUpdate() { ++fUpdateCount; }
  void EndUpdate();
  bool Updating() const { return fUpdateCount > 0; }
  // True while the control is being destroyed: the objects its tabs hold may be going too.
  bool Destroying() const { return fDestroying; }

  // The user asks to change the tab; false keeps the selected one.
  std::function<bool()> OnChanging;
  // The selected tab changed.
  std::function<void()> OnChange;
  // Tabs were added, removed or changed, or the selection moved: for the view.
  std::function<void()> OnTabsChanged;

 private:
  struct TTab {
    QString Text;
    QObject* Object = nullptr;
    bool Visible = true;
    int ImageIndex = -1;
    bool Enabled = true;
  };
  const TTab& Tab(int index) const;
  TTab& Tab(int index);
  void TabsChanged();
  void Changed();

  std::vector<TTab> fTabs;
  int fTabIndex = -1;
  int fUpdateCount = 0;
  bool fDestroying = false;
};
