#pragma once
// The element frames' controls on the screen: a lookup combo model of a frame
// (TTransLookupCombo) shows as a lookup combo widget over the same list, the widget's pick
// written back into the model. Added to the dialogs' widget factories once.

void InstallTransElemViews();
