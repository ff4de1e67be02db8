#pragma once
// TSheetToolBar: the sheets toolbar. One checkable button per user sheet of the board the
// desktop manager shows, exactly one pressed (the active sheet), placed after the host's
// leading buttons (IMDIManagerHost::GetSheetButtonsStart, the back button of the main
// window); a click makes its sheet the active sheet of the active board. Texts and hints
// follow the rules of zoMDISheetBar.h.
//
// The main window creates it, adds its own leading buttons, returns it from
// IMDIManagerHost::SheetBar() and hands it the manager once that exists (SetManager). The
// manager then drives it through IMDISheetBar as sheets come and go.

#include "Core/Desktop/zoMDI.h"

#include <QPointer>
#include <QToolBar>
#include <vector>

class QButtonGroup;
class QToolButton;
class TImageList;

class TSheetToolBar : public QToolBar, public IMDISheetBar {
  Q_OBJECT

 public:
  // `images`: the sheet icons (may be null, and must outlive the toolbar otherwise).
  TSheetToolBar(IMDIManagerHost& host, TImageList* images, QWidget* parent = nullptr);
  ~TSheetToolBar() override;

  void SetManager(TMDIManager* manager);

  void AddButton(TMDILayer* layer) override;
  void RemoveButton(TMDILayer* layer) override;
  void PressButton(TMDILayer* layer) override;
  void RefreshButton(TMDILayer* layer) override;
  void RewriteHints() override;

  // The button of a sheet; null when it has none.
  QToolButton* ButtonOf(const TMDILayer* layer) const;
  int ButtonCount() const { return int(fButtons.size()); }
  // 4 plus the widths and margins of the visible controls.
  int ContentWidth() const;

 private:
  struct TButton {
    TMDILayer* Layer;
    QPointer<QToolButton> Button;
    QAction* Action;
  };

  void Update(TButton& button);
  TButton* Find(const TMDILayer* layer);
  const TButton* Find(const TMDILayer* layer) const;
  void Clicked(QToolButton* button);

  IMDIManagerHost& fHost;
  TImageList* fImages;
  TMDIManager* fManager = nullptr;
  QButtonGroup* fGroup;
  std::vector<TButton> fButtons;
};
