#pragma once
// ActionLink: keeps a QAction (a menu entry, a tool button) in step with a TCustomAction
// and runs the action when the QAction is triggered.
//
// The link is a child of the QAction and dies with it; the action forgets the link then.
// When the action goes first, the link stays with the QAction and does nothing. The short cut
// is shown after a tab in the QAction's text and never given to Qt as a shortcut: keys reach
// actions through the short-cut dispatcher alone, so Qt never holds a key twice.

#include "Platform/Rtl/ActionList.h"
#include "Platform/Rtl/Variant.h"
#include "Platform/Ui/ImageList.h"

#include <QObject>
#include <QPointer>

class QAction;

class ActionLink : public QObject, public TBasicActionLink {
  Q_OBJECT

 public:
  // Binds `action` to `qaction`, replacing an earlier link of the QAction, and copies the
  // action's state over. `images` gives the icons by ImageIndex.
  static ActionLink* Bind(TCustomAction* action, QAction* qaction,
                          InterfacePtr<TImageList> images = nullptr);
  // A QAction made for `action` with `parent`, bound to it.
  static QAction* CreateAction(TCustomAction* action, QObject* parent,
                               InterfacePtr<TImageList> images = nullptr);
  // The link of a QAction, or none.
  static ActionLink* Of(const QAction* qaction);

  TCustomAction* CustomAction() const;
  QAction* Target() const;

  // Copies the action's state over; only what differs from the last copy touches the QAction.
  void Refresh();

 protected:
  void Changed() override;

 private:
  ActionLink(TCustomAction* action, QAction* qaction, InterfacePtr<TImageList> images);
  void Triggered();

  struct TShown {
    QString Text;
    QString Hint;
    int ImageIndex = -1;
    bool Enabled = true;
    bool Visible = true;
    bool Checkable = false;
    bool Checked = false;
    bool Grouped = false;
    bool Valid = false; // false until the first copy
  };

  QAction* fTarget;
  InterfacePtr<TImageList> fImages;
  TShown fShown;
};
