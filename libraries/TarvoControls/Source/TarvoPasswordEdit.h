#pragma once
// The password field: a line edit in password mode with an eye button that shows the text
// only while it is held, offered by TPasswordEditModel's rule. Nothing can be pasted into
// the field (keys, context menu, middle click, drag and drop: each locks the text instead),
// and its text never goes to the clipboard.

#include "libraries/TarvoControls/Source/TarvoPasswordEditModel.h"

#include <QKeySequence>
#include <QLineEdit>

class QMenu;
class QToolButton;

class TTarvoPasswordEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TTarvoPasswordEdit(QWidget* parent = nullptr);

  const TPasswordEditModel& Model() const { return fModel; }
  QToolButton* EyeButton() const { return fEye; }
  // The context menu as it is shown: without copy and cut, its paste refused.
  QMenu* CreateContextMenu();
  void SetEyeVisible(bool value);
  // Whether an action of the standard edit menu is the one for `key`.
  static bool IsEditAction(const QAction* action, QKeySequence::StandardKey key);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void RefusePaste();
  void ApplyModel();
  void PlaceEye();

  TPasswordEditModel fModel;
  QToolButton* fEye;
};
