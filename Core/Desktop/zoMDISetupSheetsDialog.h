#pragma once
// TdlgSetupSheets: "Setup Sheets" over a TSetupSheets working copy of the active board. The
// sheet list (name, icon) and the window list (the on-top windows on grey, then the windows
// of the focused sheet, with a pin column) are tree grids. Add..., Delete, Modify..., Close
// Window and Apply act on the copy; OK applies and closes, and stays open when a sheet holds
// too many windows. Space or a click in the pin column pins or unpins the focused window,
// Ctrl+A selects every window, typing jumps to the first row starting with the typed letters.

#include "Base/zoBaseOkCancelDialog.h"
#include "Core/Desktop/zoMDISetupSheets.h"

#include <QPoint>
#include <QString>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class TImageList;
class TMDIManager;
class ILayerEditHost;
namespace GridTree {
class TVirtualStringTree;
}
struct TVirtualNode;

class TdlgSetupSheets : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  // The manager's host must lead to a sheet edit dialog's host (FindLayerEditHost), else
  // Exception "MDIManager Owner MUST implement IMDIManagerHost". `windowImages` (may be null)
  // must outlive the dialog.
  TdlgSetupSheets(TMDIManager& manager, TImageList* windowImages, QWidget* popupParent = nullptr);
  ~TdlgSetupSheets() override;

  // OK applies first; a failed Apply keeps the dialog open.
  void done(int result) override;

  TSetupSheets& Setup() { return *fSetup; }
  GridTree::TVirtualStringTree* SheetList() const { return fSheetList; }
  GridTree::TVirtualStringTree* ChildList() const { return fChildList; }
  QPushButton* btnAddSheet() const { return fAdd; }
  QPushButton* btnDeleteSheet() const { return fDelete; }
  QPushButton* btnRenameSheet() const { return fRename; }
  QPushButton* btnApply() const { return fApply; }
  QPushButton* btnClose() const { return fCloseWindow; }
  QCheckBox* cbShowLayersCaptions() const { return fCaptions; }
  QLabel* Children() const { return fChildren; }
  QLabel* OnTop() const { return fOnTop; }
  QLabel* WindowCount() const { return fWindowCount; }

  // The focused rows; -1 for none.
  int FocusedSheetRow() const;
  int FocusedWindowRow() const;
  std::vector<int> SelectedWindowRows() const;
  void SelectSheetRow(int row);
  void SelectWindowRow(int row);
  // The selected window rows dropped on sheet row `target` (what dragging them does).
  void DropWindowsOn(int target);
  void DropSheetOn(int target);

  // The in-process drag format: "sheets" or "windows", the list the rows come from.
  static inline const QString kDragFormat = QStringLiteral("application/x-tradeterm-setup-rows");

 protected:
  // Starts drags from both lists and takes drops on the sheet list.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillSheets();
  void ShowWindows();
  void UpdateCounters();
  void ActionsUpdate();
  void AddSheetExecute();
  void DeleteSheetExecute();
  void RenameSheetExecute();
  bool ApplyExecute();
  void CloseWndExecute();
  void PinFocused();
  void SearchKey(GridTree::TVirtualStringTree& view, char16_t& key);

  std::unique_ptr<TSetupSheets> fSetup;
  ILayerEditHost* fHost;
  TImageList* fWindowImages;
  std::unique_ptr<TImageList> fPins;
  std::vector<TVirtualNode*> fSheetNodes;
  std::vector<TVirtualNode*> fWindowNodes;
  QString fSearchText;
  bool fFilling = false;
  QPoint fPressAt;
  QObject* fPressedIn = nullptr;
  QLabel* fSheets;
  GridTree::TVirtualStringTree* fSheetList;
  QPushButton* fAdd;
  QPushButton* fDelete;
  QPushButton* fRename;
  QLabel* fChildren;
  GridTree::TVirtualStringTree* fChildList;
  QLabel* fOnTop;
  QLabel* fWindowCount;
  QPushButton* fCloseWindow;
  QCheckBox* fCaptions;
  QCheckBox* fPreviews;
  QPushButton* fApply;
};
