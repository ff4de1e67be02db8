/*
 * Binds a Qt combo box to a TTransCodeCombo in both directions. User input goes through the box's
 * signals into the model, and the model's Changed signal calls Show to bring the box back in line.
 * Show blocks the box's signals, so a refresh does not come back as input.
 */
#include "Repository/TransElem/zoTransElemViews.h"

#include "Core/TransDialogs/zoBaseTransDialog.h"
#include "Core/TransDialogs/zoTransDialogView.h"
#include "Repository/TransElem/zoTransElemSettlFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

namespace {

// The widget shows the model: its items, whether it takes text, and the text or code.
void Show(QComboBox& box, const TTransCodeCombo& combo) {
  const QSignalBlocker blocker(box);
  QStringList shown;
  for (int i = 0; i < box.count(); ++i)
    shown << box.itemText(i);
  // The list is rebuilt just when it differs, because clear() would also drop the current
  // selection and text.
  if (shown != combo.Items()) {
    box.clear();
    box.addItems(combo.Items());
  }
  // Must precede the text update: setEditText has no effect on a box that is not editable.
  if (box.isEditable() != combo.FreeText())
    box.setEditable(combo.FreeText());
  if (combo.FreeText()) {
    if (box.currentText() != combo.EditText())
      box.setEditText(combo.EditText());
  } else {
    box.setCurrentIndex(combo.ItemIndex());
  }
}

QWidget* BuildCodeCombo(TfmTransDialog& dialog, TTransControl* control, QWidget* parent) {
  (void)dialog;
  auto* combo = dynamic_cast<TTransCodeCombo*>(control);
  if (!combo)
    return nullptr;
  // NoInsert keeps Enter from adding typed text to the list, which belongs to the model.
  auto* box = new QComboBox(parent);
  box->setInsertPolicy(QComboBox::NoInsert);
  const QPointer<TTransCodeCombo> model(combo);
  QObject::connect(box, &QComboBox::activated, combo, [box, model](int index) {
    TdlgBaseTransaction::Guarded([&] {
      if (model && model->FreeText())
        model->SetEditText(box->itemText(index));
      else if (model)
        model->SetItemIndex(index);
    });
  });
  QObject::connect(box, &QComboBox::editTextChanged, combo, [model](const QString& text) {
    TdlgBaseTransaction::Guarded([&] {
      if (model && model->FreeText())
        model->SetEditText(text);
    });
  });
  QObject::connect(combo, &TTransControl::Changed, box, [box, model] {
    if (model)
      Show(*box, *model);
  });
  Show(*box, *combo);
  return box;
}

} // namespace

void AddTransCodeComboWidgets() {
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  AddTransWidgetFactory(BuildCodeCombo);
}
