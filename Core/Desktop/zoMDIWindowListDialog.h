#pragma once
// TdlgWindowList: the "Go To Window" dialog. It lists the windows of the board of a sheet in
// a two-column tree grid (window, sheet) over a TWindowList, narrowed by the filter edit and
// the sheet selector, sorted by header clicks (ascending, descending, listing order) and
// searched by typing in the list (the typed text grows until the search finds nothing or the
// selection moves otherwise; there is no time-out). OK is enabled while a row is selected.

#include "Base/zoBaseOkCancelDialog.h"
#include "Core/Desktop/zoMDIWindowList.h"

#include <QHash>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TImageList;
class TMDIManager;
namespace GridTree {
class TVirtualStringTree;
}
struct TVirtualNode;

class TdlgWindowList : public TdlgBaseOkCancel {
  Q_OBJECT

 public:
  // `windowImages` and `sheetImages` (either may be null) must outlive the dialog.
  TdlgWindowList(TMDIManager& manager, TImageList* windowImages, TImageList* sheetImages,
                 QWidget* popupParent = nullptr);
  ~TdlgWindowList() override;

  // Lists the board of `layer` and shows the dialog modally; the modal result (mrOk = 1).
  int Display(TMDILayer* layer);
  // Lists the board of `layer` without showing anything (Display does this first).
  void Prepare(TMDILayer* layer);
  // The frame of the selected row; null when none.
  TMDIFrame* Selected() const;

  QString CaptionFilter() const { return fList.CaptionFilter(); }
  void SetCaptionFilter(const QString& value) { fList.SetCaptionFilter(value); }

  const TWindowList& List() const { return fList; }
  // For tests and the screenshot: the controls.
  QLineEdit* Filter() const { return fFilter; }
  QComboBox* SheetBox() const { return fSheet; }
  GridTree::TVirtualStringTree* WinList() const { return fWinList; }
  // The captions of the rows in display order.
  QStringList ShownCaptions() const;

 private:
  void FillSheetBox();
  void FillTree();
  void SelectRow(int row);
  void FocusChanged();
  void UpdateOk();
  void KeyPressed(char16_t& key);
  int RowOf(TVirtualNode* node) const;

  TWindowList fList;
  TImageList* fWindowImages;
  TImageList* fSheetImages;
  QLabel* fFindIcon;
  QLineEdit* fFilter;
  QComboBox* fSheet;
  QLabel* fGoToWindow;
  GridTree::TVirtualStringTree* fWinList;
  QHash<TVirtualNode*, int> fRowOfNode;
  QString fSearchText;
  bool fFilling = false;
};
