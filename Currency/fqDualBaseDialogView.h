#pragma once
// The widgets of the dual entry dialogs' boxes in a dialog's window: the row that holds the
// buy and sell boxes side by side, and each box as a group on its side's colour whose frames
// stand one below the other in the box's places, moved at once when two places are exchanged.

// Adds the factory of those widgets to the dialogs' windows; once, however often it is called.
void InstallDualDialogViews();
