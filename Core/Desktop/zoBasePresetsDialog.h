#pragma once
// TdlgBasePresets: the dialog over a list of named presets (desktops, table templates, table
// filters). The user types or picks a name and saves the current state under it (save mode),
// loads the picked one (load mode), renames or deletes one. What a preset is stays with the
// descendant and the caller: the dialog keeps only the names, and every operation goes
// through an overridable hook whose base behaviour updates the list and fires the matching
// event.
//
// Names are compared with Unicode case folding: "Orders" and "ORDERS" are one preset.
// Saving under a name that exists asks "Overwrite "%s"?", deleting asks "Delete "%s"?"
// (both through the dialog service); renaming onto another preset's name shows the
// duplicate-name message and changes nothing.

#include "Base/zoBaseDialog.h"

#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TdlgBasePresets;

// Sender and the preset's name.
using TPresetSimpleEvent = std::function<void(TdlgBasePresets& sender, const QString& name)>;
using TPresetRenameEvent =
    std::function<void(TdlgBasePresets& sender, const QString& oldName, const QString& newName)>;

class TdlgBasePresets : public TdlgBase {
  Q_OBJECT

 public:
  static constexpr int kMaxNameLength = 64;

  explicit TdlgBasePresets(QWidget* popupParent = nullptr);
  ~TdlgBasePresets() override;

  // Set before showing: a double click then saves under the name (else it loads it), and
  // "Save" stands in place of "Load".
  bool SaveMode = false;
  // The prompt above the name edit and the message when a rename meets another preset's
  // name ("%s" is that name).
  QString PromptText = QStringLiteral("Name:");
  QString ExistsMessage = QStringLiteral("%s already exists");

  TPresetSimpleEvent OnAppend;
  TPresetRenameEvent OnRename;
  TPresetSimpleEvent OnDelete;
  TPresetSimpleEvent OnSelect;

  // Read after the modal show: the list of presets changed (saved under a new name,
  // overwritten, renamed or deleted).
  bool Modified() const { return fModified; }
  // Something was saved, renamed, deleted or loaded.
  bool ResultFlag() const { return fResult; }
  // Called by OnSelect when the entry could not be taken: the dialog stays open.
  void KeepOpen() { fKeepOpen = true; }

  // The names as listed now.
  QStringList Names() const;
  // The position of `name` in the list (case folded), -1 when it is not there.
  int IndexOfName(const QString& name) const;
  // The selected entry of the list, -1 when none.
  int SelectedIndex() const;
  void SelectIndex(int index);

  // Re-reads the list from the hooks and re-evaluates the actions (the show does it).
  void RefreshList();
  void ActionsUpdate();

  // The dialog's controls and actions, for descendants, tests and the screenshot.
  QLabel* Prompt() const { return fPrompt; }
  QListWidget* Presets() const { return fPresets; }
  QLineEdit* Preset() const { return fPreset; }
  QAction* Append() const { return fAppend; }
  QAction* Rename() const { return fRename; }
  QAction* Remove() const { return fRemove; }
  QAction* Select() const { return fSelect; }
  QPushButton* btAppend() const { return fBtAppend; }
  QPushButton* btRename() const { return fBtRename; }
  QPushButton* btRemove() const { return fBtRemove; }
  QPushButton* btSelect() const { return fBtSelect; }
  QPushButton* Close() const { return fClose; }

  // The actions as the buttons run them.
  void AppendExecute();
  void RenameExecute();
  void RemoveExecute();
  void SelectExecute();

 protected:
  void showEvent(QShowEvent* event) override;
  virtual void FormShow();

  // The hooks, in the order the dialog uses them. The list hooks get the list to fill or
  // sort; the base fill leaves it empty, the base sort orders it case-insensitively.
  virtual void FillList(QStringList& list);
  virtual void SortList(QStringList& list);
  // The operations on one preset; the base behaviour updates the list, sets the flags and
  // fires the event.
  virtual void DoAppend(const QString& name);
  virtual void DoRename(const QString& oldName, const QString& newName);
  virtual void DoRemove(const QString& name);
  virtual void DoSelect(const QString& name);
  // Whether the entry `index` may be overwritten by saving, renamed, deleted.
  virtual bool CanAppendAt(int index);
  virtual bool CanRenameAt(int index);
  virtual bool CanRemoveAt(int index);
  // Asks for the new name of a preset (prefilled with `name`); false when cancelled.
  virtual bool QueryNewName(QString& name);

  // The column of name controls (prompt, edit, list) and the column of buttons, which ends
  // in a stretch and Close.
  QBoxLayout* ListLayout() const { return fListLayout; }
  QBoxLayout* ButtonsLayout() const { return fButtonsLayout; }

 private:
  void PresetsClick();
  void PresetsDoubleClick();
  void SetNames(const QStringList& names, const QString& select);
  QString TypedName() const;

  bool fModified = false;
  bool fResult = false;
  bool fKeepOpen = false;

  QBoxLayout* fListLayout = nullptr;
  QBoxLayout* fButtonsLayout = nullptr;
  QLabel* fPrompt;
  QLineEdit* fPreset;
  QListWidget* fPresets;
  QAction* fAppend;
  QAction* fRename;
  QAction* fRemove;
  QAction* fSelect;
  QPushButton* fBtAppend;
  QPushButton* fBtSelect;
  QPushButton* fBtRename;
  QPushButton* fBtRemove;
  QPushButton* fClose;
};
