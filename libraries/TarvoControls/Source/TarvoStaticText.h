#pragma once
// A static text: a label that starts at the top left and, with an ellipsis kind set, cuts a
// line that does not fit with "…" (the three kinds cut alike, at the end).

#include <QLabel>

enum TStaticTextEllipsis { ssNone, ssEndEllipsis, ssPathEllipsis, ssWordEllipsis };

class TTarvoStaticText : public QLabel {
  Q_OBJECT
 public:
  explicit TTarvoStaticText(QWidget* parent = nullptr);

  TStaticTextEllipsis Ellipsis() const { return fEllipsis; }
  void SetEllipsis(TStaticTextEllipsis value);
  bool WordWrap() const { return wordWrap(); }
  void SetWordWrap(bool value);
  // The text as painted in the current width.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TStaticTextEllipsis fEllipsis = ssNone;
};
