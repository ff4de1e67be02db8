#pragma once
// TfmSearch: the small find box a table window pops up over its grid while the user types.
// It holds no search of its own: it collects the text and the direction, waits until the
// typing pauses (400 ms after the last change) and asks its owner through OnSearch, whose
// answer enables or disables Back and Next. GUI thread only.

#include "Base/zoBaseForm.h"

#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TfmSearch : public TfmBase {
  Q_OBJECT

 public:
  // The pause after the last change of the text before a search runs, in ms.
  static constexpr int kTypingPause = 400;

  explicit TfmSearch(QWidget* owner);
  ~TfmSearch() override;

  QString SearchText() const;
  // Also puts the caret at the end of the text, with nothing selected.
  void SetSearchText(const QString& value);
  // True only while a "Back" search runs.
  bool Backward() const { return fBackward; }
  // True while a "Back" or "Next" search runs: the owner goes on from the row after (before)
  // the current one instead of testing the current row.
  bool FromNext() const { return fFromNext; }
  const QString& Prompt() const { return fPrompt; }
  // The caption becomes the initial one for an empty prompt, else the initial caption and
  // the prompt in quotes.
  void SetPrompt(const QString& value);

  // Places the box with the left edge of the text field at `x` and its bottom edge one pixel
  // above `y` (screen coordinates), inside the work area of the screen holding the point,
  // shows it and focuses the text field.
  void Popup(int x, int y);

  QLineEdit* Edit() const { return fEdit; }
  QCheckBox* StartsWith() const { return fStartsWith; }
  QPushButton* FindBack() const { return fFindBack; }
  QPushButton* FindNext() const { return fFindNext; }
  QTimer* Timer() const { return fTimer; }

  // Runs the search; `found` starts false.
  std::function<void(TfmSearch& sender, bool& found)> OnSearch;
  // After the box was hidden (its timer is already stopped).
  std::function<void(TfmSearch& sender)> OnHide;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SearchStep();
  void EditChange();
  void FindNextClick();
  void FindBackClick();
  void StartsWithClick();

  QLineEdit* fEdit;
  QCheckBox* fStartsWith;
  QPushButton* fFindBack;
  QPushButton* fFindNext;
  QTimer* fTimer;
  QLabel* fSearchLabel;
  QString fInitialCaption;
  QString fPrompt;
  bool fBackward = false;
  bool fFromNext = false;
  bool fSearched = false;
};
