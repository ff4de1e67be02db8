/*
 * Turns the model boxes of the dual dialogs into Qt widgets. BuildDualControl is registered as a
 * factory and returns null for controls of other types. Each box's group stays tied to its model
 * through two signals: PlacesChanged lays the existing widgets out again, Changed refreshes title
 * and colour.
 */
#include "Currency/fqDualBaseDialogView.h"

#include "Core/TransDialogs/zoTransDialogView.h"
#include "Core/TransDialogs/zoTransSideControlsView.h"
#include "Currency/fqDualBaseDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Lays the box's widgets out in the box's places, top first.
void PlaceFrames(TfmTransDialog& dialog, const TDualSideBox& box, QVBoxLayout& layout) {
  // takeAt detaches layout items only, so the widgets survive as the group's children; the old
  // stretch goes too, so repeated exchanges don't pile up stretches.
  while (QLayoutItem* item = layout.takeAt(0))
    delete item;
  for (TTransControl* child : box.Places())
    if (QWidget* widget = dialog.WidgetOf(child))
      layout.addWidget(widget);
  layout.addStretch(1);
}

QWidget* BuildSideBox(TfmTransDialog& dialog, TDualSideBox& box, QWidget* parent) {
  auto* group = new QGroupBox(box.Caption(), parent);
  auto* layout = new QVBoxLayout(group);
  // Build comes before placing, because PlaceFrames skips a child whose widget WidgetOf can't
  // find.
  for (TTransControl* child : box.Controls())
    dialog.Build(child, group);
  PlaceFrames(dialog, box, *layout);
  const QPointer<TDualSideBox> model(&box);
  // With the group as context, Qt drops the connection when the group dies, so the captured layout
  // isn't used afterwards.
  QObject::connect(&box, &TDualSideBox::PlacesChanged, group, [&dialog, model, layout] {
    if (model)
      PlaceFrames(dialog, *model, *layout);
  });
  QObject::connect(&box, &TTransControl::Changed, group, [group, model] {
    if (!model)
      return;
    group->setTitle(model->Caption());
    SetFillColor(*group, model->FillColor());
  });
  SetFillColor(*group, box.FillColor());
  return group;
}

QWidget* BuildDualControl(TfmTransDialog& dialog, TTransControl* control, QWidget* parent) {
  if (auto* box = dynamic_cast<TDualSideBox*>(control))
    return BuildSideBox(dialog, *box, parent);
  if (auto* row = dynamic_cast<TDualSideRow*>(control)) {
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    // Equal stretch factors share spare width evenly.
    for (TTransControl* child : row->Controls())
      layout->addWidget(dialog.Build(child, widget), 1);
    return widget;
  }
  return nullptr;
}

} // namespace

void InstallDualDialogViews() {
  static bool added = false;
  if (added)
    return;
  added = true;
  AddTransWidgetFactory(BuildDualControl);
}
