#pragma once
// The task dialog's pictures: the four main icons (32 x 32 at 1x, 1.5x and 2x), the
// footnote's icon and the "More options" button's show and hide images (16 x 16 at the
// same scales). They are PNGs compiled into this library and load on first use.

#include "Base/TaskDialogs.h"

#include <QIcon>

class QLabel;

enum class TTaskDialogIconName { None, Information, Confirmation, Warning, Error };

// The icon a message kind shows (zoCustom and any other value: none).
TTaskDialogIconName TaskDialogIconFor(TMsgDlgTypeEx kind);

class TTaskDialogImages {
 public:
  // The one shared set, created on first use; GUI thread.
  static TTaskDialogImages& Instance();

  // An empty icon for None.
  QIcon Icon(TTaskDialogIconName name) const;
  const QIcon& FootnoteIcon() const { return fFootnote; }
  // Index 0 shows the more-options area, 1 hides it.
  const QIcon& ShowHideImage(int index) const { return index == 0 ? fShow : fHide; }

 private:
  TTaskDialogImages();

  QIcon fIcons[4];
  QIcon fFootnote;
  QIcon fShow;
  QIcon fHide;
};

// Shows the shared icon of `name` in `image` at 32 x 32 (the screen's scale picks the
// bitmap); None clears it.
void AssignTaskDialogIcon(QLabel& image, TTaskDialogIconName name);
