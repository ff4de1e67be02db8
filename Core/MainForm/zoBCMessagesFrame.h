#pragma once
// TfrBCMessages: the exchange's text messages (the table "BCMESSAGES") in a data grid, drawn
// by the main window's message rules: messages of the session's own user in the colours of
// "SentMessages", parts of long messages grey, an empty "TOEXCHANGE" without text. A double
// click on a message asks for the message viewer.

#include "libraries/Rvs/Source/Grid/RvsGridView.h"

#include <QString>
#include <QWidget>

#include <functional>

class TRvsRecord;
class TRvsView;

class TfrBCMessages : public QWidget {
  Q_OBJECT
 public:
  explicit TfrBCMessages(QWidget* parent = nullptr);
  ~TfrBCMessages() override;

  // The view of the messages table (not owned; null: none).
  void SetView(TRvsView* view);
  TRvsView* View() const { return fGrid->View(); }
  // The session's user: the sender of the messages drawn as sent.
  void SetUserId(const QString& userId);
  // Messages arrive in parts (the interface option for long messages).
  void SetAllowLongMessages(bool value);
  TRvsGrid& Grid() const { return *fGrid; }

  // The colours of the entry "SentMessages"; a fore colour of 0 leaves the grid's.
  TArgbColor SentBackColor = 0xFFE4F1E4u;
  TArgbColor SentForeColor = 0xFF1B5E20u;
  // Whether a row holds only a part of a long message (none: no row does).
  std::function<bool(TRvsRecord* row)> IsPartOfLongMessage;
  // A message was chosen for the viewer.
  std::function<void(TRvsRecord* row)> OnViewMessage;

 private:
  void FormatCell(ICanvas& canvas, TPoint cell, TTarvoDrawStates states);

  TRvsGrid* fGrid;
  QString fUserId;
  bool fAllowLongMessages = false;
};
