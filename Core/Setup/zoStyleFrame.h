#pragma once
// TfrStyleScheme: the frame that edits the colours and the font of one style set of a named
// scheme: the set's entries on the left (lbItems), the values of the selected one and a live
// sample on the right. The rules live in TStyleSchemeEditor; the frame mirrors its rows and
// hands the controls' clicks and colours to its handlers.

#include "Base/zoBaseFrame.h"
#include "Core/Setup/zoStyleScheme.h"

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QToolButton;
class TfrmColorBox;

class TfrStyleScheme : public TfrBase {
  Q_OBJECT

 public:
  explicit TfrStyleScheme(QWidget* parent = nullptr);
  ~TfrStyleScheme() override;

  void Init(TTarvoCustomScheme* scheme, TTarvoCustomStyles* origin, bool reset);
  void Save() { fEditor.Save(); }
  // Shows the entry selected in lbItems.
  void lbItemsClick();

  TStyleSchemeEditor& Editor() { return fEditor; }
  int Changes() const { return fEditor.Changes(); }
  bool Modified() const { return fEditor.Modified(); }
  bool Preview() const { return fEditor.Preview; }
  void SetPreview(bool value) { fEditor.Preview = value; }
  TTarvoCustomStyles* Styles() const { return fEditor.Styles(); }

  QListWidget* lbItems() const { return fItems; }
  QCheckBox* cbColor() const { return fCbColor; }
  QCheckBox* cbFont() const { return fCbFont; }
  QCheckBox* BackColor() const { return fBackColor; }
  QCheckBox* ForeColor() const { return fForeColor; }
  TfrmColorBox* clColor() const { return fClColor; }
  TfrmColorBox* clBackColor() const { return fClBackColor; }
  TfrmColorBox* clForeColor() const { return fClForeColor; }
  QWidget* paColor() const { return fPaColor; }
  QWidget* paFont() const { return fPaFont; }
  QWidget* paBackColor() const { return fPaBackColor; }
  QWidget* paForeColor() const { return fPaForeColor; }
  QLabel* SampleText() const { return fSampleText; }
  QLabel* txFont() const { return fTxFont; }

  // After every counted edit (sender: the frame).
  std::function<void(TfrStyleScheme*)> OnChange;

 private:
  void PullItems();
  void PullView();

  TStyleSchemeEditor fEditor;
  QListWidget* fItems;
  QWidget* fPaColor;
  QCheckBox* fCbColor;
  QLabel* fItemColor;
  TfrmColorBox* fClColor;
  QWidget* fPaFont;
  QCheckBox* fCbFont;
  QLabel* fItemFont;
  QLabel* fTxFont;
  QToolButton* fBtFont;
  QWidget* fPaBackColor;
  QCheckBox* fBackColor;
  TfrmColorBox* fClBackColor;
  QWidget* fPaForeColor;
  QCheckBox* fForeColor;
  TfrmColorBox* fClForeColor;
  QWidget* fPaSample;
  QFrame* fSampleBack;
  QLabel* fSampleText;
  bool fPulling = false;
};
