#pragma once
// TdlgDisplayTemplates: the named templates of a table window's whole layout, kept in
// "template.xml" under the window's kind (LayoutName) and context code (LayoutCode). A
// template is saved from one window and applied to it ("Apply"), to every window of the same
// code on the window's sheet ("To current sheet") or on every sheet ("To all sheets").
// Applying a template that is no longer in the store gives the window its default layout.

#include "Core/Desktop/zoBasePresetsDialog.h"

#include <QPointer>

class QMenu;
class TTarvoTemplates;
class TfrBaseDisplay;

class TdlgDisplayTemplates : public TdlgBasePresets {
  Q_OBJECT

 public:
  explicit TdlgDisplayTemplates(QWidget* popupParent = nullptr);
  ~TdlgDisplayTemplates() override;

  // Opens the dialog standalone over `display`; true when anything was saved, renamed,
  // deleted or applied.
  static bool Execute(TfrBaseDisplay* display, bool saveMode);

  // The window whose layout is saved and to which "Apply" goes.
  void SetDisplay(TfrBaseDisplay* display);
  TfrBaseDisplay* Display() const { return fDisplay.data(); }
  // The template store: the settings manager's unless one is set (tests, other owners).
  void SetStore(TTarvoTemplates* store) { fStore = store; }
  TTarvoTemplates* Store() const;

  // Opened through Execute: only then are the "To ... sheet(s)" commands offered.
  bool Standalone = false;

  QAction* Default() const { return fDefault; }
  QAction* LoadSheet() const { return fLoadSheet; }
  QAction* LoadAll() const { return fLoadAll; }
  QPushButton* ApplyCommands() const { return fApplyCommands; }

  void LoadSheetExecute();
  void LoadAllExecute();

 protected:
  void FormShow() override;
  void FillList(QStringList& list) override;
  void DoAppend(const QString& name) override;
  void DoRename(const QString& oldName, const QString& newName) override;
  void DoRemove(const QString& name) override;
  void DoSelect(const QString& name) override;

 private:
  // The selected template into every window of the edited one's code; with `sameSheet` only
  // those on its sheet. Nothing without a window or a stored template.
  void LoadInto(bool sameSheet);
  QString SelectedName() const;
  void FollowSelect();

  QPointer<TfrBaseDisplay> fDisplay;
  TTarvoTemplates* fStore = nullptr;
  QAction* fDefault;
  QAction* fLoadSheet;
  QAction* fLoadAll;
  QMenu* fApplyMenu;
  QPushButton* fApplyCommands;
};
