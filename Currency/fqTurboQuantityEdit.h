#pragma once
// The quick order panel's quantity edit, the own number edit of whole lots. Kept in a unit of
// its own: the number edit's names clash with the canvas names the panel's drawing uses.
// GUI thread only.

#include <QString>

#include <functional>

class QWidget;

// An edit of at most `maxChars` characters that selects its text on entry; `onChange` after
// every change of its text.
QWidget* CreateTurboQuantityEdit(QWidget* parent, int maxChars, std::function<void()> onChange);
QString TurboQuantityText(const QWidget* edit);
void SetTurboQuantityText(QWidget* edit, const QString& text);
void SetTurboQuantityIncrement(QWidget* edit, double increment);
void SetTurboQuantityThousands(QWidget* edit, bool thousands);
void SetTurboQuantityCaretAtEnd(QWidget* edit);
