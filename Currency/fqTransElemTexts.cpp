/*
 * Walks a frame's descendants and puts the language pack's text in place of their captions and
 * button hints, handing over the designed text as the fallback.
 */
#include "Currency/fqTransElemTexts.h"

#include "Core/TransDialogs/zoTransControls.h"
#include "libraries/TarvoLocale/Source/Translate.h"

void TranslateElementTexts(TTransControl* frame, const QString& section) {
  const TTarvoTranslator& translator = Translator();
  frame->ForEachDescendant([&](TTransControl* control) {
    const QString name = control->Name();
    // The name is the lookup key, so unnamed controls keep their texts.
    if (name.isEmpty())
      return;
    if (!control->Caption().isEmpty())
      control->SetCaption(
          translator.Translate(section, name + QStringLiteral(".Caption"), control->Caption()));
    if (auto* button = dynamic_cast<TTransButton*>(control); button && !button->Hint.isEmpty())
      button->Hint = translator.Translate(section, name + QStringLiteral(".Hint"), button->Hint);
  });
}
