#include "libraries/TarvoControls/Source/TarvoNumberEditPresentation.h"

#include "libraries/TarvoControls/Source/TarvoNumberEdit.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The standard menu's actions carry their short cut after a tab ("&Paste\tCtrl+V"); later Qt
// versions also name them ("edit-paste").
bool IsEditAction(const QAction* action, QKeySequence::StandardKey key, const char* name) {
  if (action->objectName() == QLatin1String(name))
    return true;
  const QString text = action->text();
  const qsizetype tab = text.lastIndexOf(QLatin1Char('\t'));
  if (tab < 0)
    return false;
  const QKeySequence shortcut(text.mid(tab + 1), QKeySequence::NativeText);
  return !shortcut.isEmpty() && QKeySequence::keyBindings(key).contains(shortcut);
}

} // namespace

QString TStyledTarvoNumberEdit::DisplayText(const QString& text) const {
  const TNumberEditModel& model = fEdit.Model();
  if (model.Focused())
    return text;
  QString shown = text;
  fEdit.ProcessNormalaize(shown);
  const bool empty = shown.isEmpty();
  fEdit.ProcessPaint(shown);
  // The prompt is shown by the edit's own placeholder, in its own colour.
  if (empty && shown == model.TextPrompt())
    shown.clear();
  return shown;
}

void TStyledTarvoNumberEdit::KeyDown(QKeyEvent* event) {
  const TNumberEditModel& model = fEdit.Model();
  const int key = event->key();
  const bool command = (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
  if (event->matches(QKeySequence::Paste)) {
    if (fEdit.ProcessClipboard()) {
      Paste();
      event->accept();
    } else {
      event->ignore();
    }
    return;
  }
  if (event->matches(QKeySequence::Cut)) {
    if (!model.ReadOnly() && fEdit.ProcessCut())
      fEdit.InheritedKeyPress(event);
    else
      event->accept();
    return;
  }
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    if (!model.ReadOnly() && fEdit.ProcessClear())
      fEdit.InheritedKeyPress(event);
    else
      event->accept();
    return;
  }
  if ((key == Qt::Key_V || key == Qt::Key_X) && !command) {
    event->accept();
    return;
  }
  fEdit.InheritedKeyPress(event);
}

void TStyledTarvoNumberEdit::Paste() {
  fEdit.SyncSelectionToModel();
  const int start = fEdit.Model().SelStart();
  fEdit.paste();
  Typing();
  fEdit.setCursorPosition(start);
  fEdit.SyncSelectionToModel();
}

void TStyledTarvoNumberEdit::DoubleClick() {
  fEdit.selectAll();
  fEdit.SyncSelectionToModel();
}

void TStyledTarvoNumberEdit::Typing() {
  fEdit.Model().SetModified(true);
}

QMenu* TStyledTarvoNumberEdit::CreateContextMenu() {
  QMenu* menu = fEdit.createStandardContextMenu();
  for (QAction* action : menu->actions()) {
    if (IsEditAction(action, QKeySequence::Cut, "edit-cut")) {
      action->disconnect();
      QObject::connect(action, &QAction::triggered, &fEdit, [this] { fEdit.CutToClipboard(); });
    } else if (IsEditAction(action, QKeySequence::Paste, "edit-paste")) {
      action->disconnect();
      QObject::connect(action, &QAction::triggered, &fEdit, [this] {
        fEdit.SyncSelectionToModel();
        const int start = fEdit.Model().SelStart();
        if (fEdit.PasteFromClipboard())
          fEdit.setCursorPosition(start);
      });
    }
  }
  return menu;
}
