#pragma once
// The preview pane of a table window's properties dialog: a window's caption bar (without
// its buttons, neither moved nor sized by the mouse) over a client area that one widget
// fills. The caption panel's header cannot share a unit with the dialogs' base header (both
// name a border style), so the dialog reaches the pane through these functions alone.

#include <QRect>
#include <QString>

class QWidget;

// The title as a window's caption bar has it.
struct TPreviewTitle {
  bool Visible = true;
  bool Left = false; // up the left edge; else along the top
  bool Tiny = false;
};

class TSetupPreviewPane {
 public:
  // A new pane in `parent` whose client area `client` fills (the pane takes it).
  static QWidget* Create(QWidget* parent, QWidget* client);
  // For a widget Create made; an empty text, the default title, nothing done for any other.
  static QString Caption(const QWidget* pane);
  static void SetCaption(QWidget* pane, const QString& caption);
  static TPreviewTitle Title(const QWidget* pane);
  static void SetTitle(QWidget* pane, const TPreviewTitle& title);
  // The client area beside the bar, in the pane's coordinates.
  static QRect ClientRect(const QWidget* pane);
};
