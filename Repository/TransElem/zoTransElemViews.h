#pragma once
// The widgets of the element frames' own control models in a transaction dialog's window:
// the code combo (TTransCodeCombo) is a combo box that takes typed text while its model is in
// free-text mode (a REPO term, a code of an accept or packet entry), and lists its model's
// codes. Installed once at the start of the window layers, after the dialogs' windows.

void AddTransCodeComboWidgets();
