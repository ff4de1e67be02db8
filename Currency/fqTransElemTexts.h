#pragma once
// The texts of the edition's element frames from the language pack: each control's caption
// under "<control name>.Caption" and its hint under "<control name>.Hint" of the frame's
// section; a text the pack lacks stays as designed.

#include <QString>

class TTransControl;

void TranslateElementTexts(TTransControl* frame, const QString& section);
