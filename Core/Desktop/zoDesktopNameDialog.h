#pragma once
// TdlgDesktopName: picks a saved desktop to load, or names the desktop to save, over the
// layouts of "layout.xml". In load mode a stored desktop of the previous session comes first
// as "<Previous session>": it stays first when sorted, cannot be renamed, deleted or
// overwritten, and loading it selects the layout without a name. Besides, the dialog offers
// saving the desktop to a file (save mode) and loading one from a file or from the sample
// desktops of the application folder (load mode); what these do is the caller's.

#include "Core/Desktop/zoBasePresetsDialog.h"

#include <functional>

class QLabel;
class QPushButton;
class TTarvoLayouts;

class TdlgDesktopName : public TdlgBasePresets {
  Q_OBJECT

 public:
  TdlgDesktopName(TTarvoLayouts& layouts, QWidget* popupParent = nullptr);

  const QString& LastKnown() const { return fLastKnown; }
  void SetLastKnown(const QString& value) { fLastKnown = value; }
  // The sender; the caller saves the desktop to a file of the user's choice.
  std::function<void(TdlgDesktopName& sender)> OnExport;
  // The sender and the folder to offer (empty: the caller's default one).
  TPresetSimpleEvent OnImport;

  bool HasSession() const { return fHasSession; }

  QLabel* NamesLabel() const { return fNames; }
  QPushButton* Export() const { return fExport; }
  QPushButton* Import() const { return fImport; }
  QPushButton* Samples() const { return fSamples; }

  void ExportClick();
  void ImportClick();
  void SamplesClick();

 protected:
  void FormShow() override;
  void FillList(QStringList& list) override;
  void SortList(QStringList& list) override;
  void DoRename(const QString& oldName, const QString& newName) override;
  void DoSelect(const QString& name) override;
  bool CanAppendAt(int index) override;
  bool CanRenameAt(int index) override;
  bool CanRemoveAt(int index) override;

 private:
  bool IsSessionEntry(int index) const { return fHasSession && index == 0; }

  TTarvoLayouts& fLayouts;
  bool fHasSession = false;
  QString fLastKnown;
  QLabel* fNames;
  QPushButton* fExport;
  QPushButton* fImport;
  QPushButton* fSamples;
};
