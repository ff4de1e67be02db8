#pragma once
// The windows of the price, quantity, value and hidden-quantity element frames: the caption
// and the edit on one line with the frame's buttons or price labels beside them (the quick
// buttons in two rows of three), the frame's notes below, as the frames are designed; the
// weighted-average price frame's check box with the price right-aligned on its line; the
// condition price's caption, relation and price on one line.
// Installed with the dialogs' windows at start-up; the frames stay control models.

// Adds the frames' widget factory to the transaction dialogs' windows.
void InstallTransElemViews();
