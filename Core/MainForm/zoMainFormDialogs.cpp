/*
 * Finds the desktop's active child and, when it is a TfrBaseDisplay, reports it or opens the setup
 * dialog on it; a null manager, no child and another kind of window all count as no display.
 */
#include "Core/MainForm/zoMainFormDialogs.h"

#include "Core/Browse/zoBaseDisplayFrame.h"
#include "Core/Browse/zoDisplaySetupDialog.h"
#include "Core/Desktop/zoMDI.h"

namespace {

TfrBaseDisplay* ActiveDisplay(TMDIManager* manager) {
  return dynamic_cast<TfrBaseDisplay*>(manager ? manager->ActiveChild() : nullptr);
}

} // namespace

bool HasActiveDisplay(TMDIManager* manager) {
  return ActiveDisplay(manager) != nullptr;
}

void ShowActiveDisplayStyles(TMDIManager* manager) {
  if (TfrBaseDisplay* display = ActiveDisplay(manager))
    TdlgDisplaySetup::Execute(display, QStringLiteral("Styles"));
}
