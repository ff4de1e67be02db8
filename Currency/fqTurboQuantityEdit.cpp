/*
 * Builds the panel's whole-number edit and reaches it again through plain QWidget pointers, so
 * callers need not know its class. Each function casts the widget back first; null or a widget of
 * another class makes the setters do nothing.
 */
#include "Currency/fqTurboQuantityEdit.h"

#include "libraries/TarvoControls/Source/TarvoNumberEdit.h"

namespace {

TTarvoNumberEdit* Edit(QWidget* widget) {
  return dynamic_cast<TTarvoNumberEdit*>(widget);
}

} // namespace

QWidget* CreateTurboQuantityEdit(QWidget* parent, int maxChars, std::function<void()> onChange) {
  auto* edit = new TTarvoNumberEdit(parent);
  edit->SetFormat(nefInteger);
  edit->SetMaxLength(maxChars);
  // The callback is moved into the edit's own handler and lives as long as that does; an empty one
  // is skipped.
  edit->OnTextChange = [onChange = std::move(onChange)](QObject*) {
    if (onChange)
      onChange();
  };
  return edit;
}

// Gives an empty string for a widget that is not this edit, the same as for an edit without text.
QString TurboQuantityText(const QWidget* edit) {
  const auto* number = dynamic_cast<const TTarvoNumberEdit*>(edit);
  return number != nullptr ? number->NumberText() : QString();
}

void SetTurboQuantityText(QWidget* edit, const QString& text) {
  if (TTarvoNumberEdit* number = Edit(edit))
    number->SetNumberText(text);
}

void SetTurboQuantityIncrement(QWidget* edit, double increment) {
  if (TTarvoNumberEdit* number = Edit(edit))
    number->SetIncrement(increment);
}

void SetTurboQuantityThousands(QWidget* edit, bool thousands) {
  if (TTarvoNumberEdit* number = Edit(edit))
    number->SetThousands(thousands);
}

void SetTurboQuantityCaretAtEnd(QWidget* edit) {
  if (TTarvoNumberEdit* number = Edit(edit))
    number->setCursorPosition(int(number->text().size()));
}
