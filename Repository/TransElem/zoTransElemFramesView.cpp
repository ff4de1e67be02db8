/*
 * Turns the transaction dialog's element frames into Qt widgets. InstallTransElemViews registers
 * three factories, each of which takes the dialog, a control and a parent widget and returns null
 * when the control is not of its kind. Otherwise it creates a box owned by the parent, has the
 * dialog build the frame's child controls inside it and arranges the results in layouts. The
 * general factory places children by their kind and order, while the other two ask their frame for
 * named controls and place them in a fixed order.
 */
#include "Repository/TransElem/zoTransElemFramesView.h"

#include "Core/TransDialogs/zoTransDialogView.h"
#include "Repository/TransElem/zoTransElemCondPriceFrame.h"
#include "Repository/TransElem/zoTransElemHiddenFrame.h"
#include "Repository/TransElem/zoTransElemMktPriceFrame.h"
#include "Repository/TransElem/zoTransElemOrderValueFrame.h"
#include "Repository/TransElem/zoTransElemPriceBaseFrame.h"
#include "Repository/TransElem/zoTransElemQtyBaseFrame.h"
#include "Repository/TransElem/zoTransElemValueBaseFrame.h"
#include "Repository/TransElem/zoTransElemWaPriceFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The casts also match classes derived from these frames, and a null control matches none of them.
bool IsElementFrame(TTransControl* control) {
  return dynamic_cast<TfrmTransElemPriceBase*>(control) ||
         dynamic_cast<TfrmTransElemQtyBase*>(control) ||
         dynamic_cast<TfrmTransElemHidden*>(control) ||
         dynamic_cast<TfrmTransElemValueBase*>(control) ||
         dynamic_cast<TfrmTransElemOrderValue*>(control) ||
         dynamic_cast<TfrmTransElemMktPrice*>(control);
}

// The first line: the caption (the first label), the edits, then the buttons in rows of
// three; the other labels are the notes under it.
QWidget* BuildFrame(TfmTransDialog& dialog, TTransControl* control, QWidget* parent) {
  if (!IsElementFrame(control))
    return nullptr;
  auto* box = new QWidget(parent);
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  auto* line = new QHBoxLayout;
  rows->addLayout(line);
  QGridLayout* buttons = nullptr;
  std::vector<TTransControl*> notes;
  bool captioned = false;
  int buttonCount = 0;
  for (TTransControl* child : control->Controls()) {
    const bool isButton = dynamic_cast<TTransButton*>(child) != nullptr;
    // Whatever is neither a button nor an edit counts as a label here, so a child of another kind
    // would become the caption or a note.
    const bool isLabel = !isButton && !dynamic_cast<TTransEdit*>(child);
    if (isLabel && captioned) {
      notes.push_back(child);
      continue;
    }
    QWidget* widget = dialog.Build(child, box);
    if (isButton) {
      // The grid joins the line at the first button, so an edit that came after the buttons would
      // stand to their right. A frame without buttons gets no grid.
      if (!buttons) {
        buttons = new QGridLayout;
        buttons->setSpacing(0);
        line->addLayout(buttons);
      }
      // Counting from 0, button 4 goes to row 1, column 1.
      buttons->addWidget(widget, buttonCount / 3, buttonCount % 3);
      ++buttonCount;
      continue;
    }
    if (isLabel) {
      captioned = true;
      widget->setMinimumWidth(90);
    } else {
      widget->setMinimumWidth(100);
    }
    // The caption keeps its width, while the edits share the spare width equally.
    line->addWidget(widget, isLabel ? 0 : 1);
  }
  for (TTransControl* note : notes)
    rows->addWidget(dialog.Build(note, box));
  return box;
}

// The check box "By WA price" and, right-aligned on its line, the weighted-average price
// that a click copies into the price.
QWidget* BuildWaPriceFrame(TfmTransDialog& dialog, TTransControl* control, QWidget* parent) {
  auto* frame = dynamic_cast<TfrmTransElemWaPrice*>(control);
  if (!frame)
    return nullptr;
  auto* box = new QWidget(parent);
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  // The price is created first, but the line's order comes from the addWidget calls, so the check
  // box stands on the left.
  QWidget* price = dialog.Build(frame->lbWaPrice(), box);
  QWidget* check = dialog.Build(frame->WaPrice(), box);
  line->addWidget(check);
  line->addStretch(1);
  line->addWidget(price, 0, Qt::AlignRight | Qt::AlignVCenter);
  return box;
}

// "Price:", the relation and the price on one line.
QWidget* BuildCondPriceFrame(TfmTransDialog& dialog, TTransControl* control, QWidget* parent) {
  auto* frame = dynamic_cast<TfrmTransElemCondPrice*>(control);
  if (!frame)
    return nullptr;
  auto* box = new QWidget(parent);
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  QWidget* caption = dialog.Build(frame->PriceLabel(), box);
  caption->setMinimumWidth(90);
  line->addWidget(caption);
  line->addWidget(dialog.Build(frame->cbRelation(), box));
  line->addWidget(dialog.Build(frame->nePrice(), box), 1);
  return box;
}

} // namespace

void InstallTransElemViews() {
  // The flag lasts for the whole process, so a repeated call does not register the factories
  // twice.
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  AddTransWidgetFactory(BuildFrame);
  AddTransWidgetFactory(BuildWaPriceFrame);
  AddTransWidgetFactory(BuildCondPriceFrame);
}
