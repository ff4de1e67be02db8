#pragma once
// The lookup combo control of the element frames in a dialog's window: a combo box of the
// listed records' texts, made by a widget factory of the dialogs' windows. The user's choice
// picks the record and closes the list as accepted, leaving the box tells the model so (the
// security element then chooses the only board or opens the board list), a double click is
// the model's, and the model's request to show the list opens it. A typed entry's box is
// editable; the text entered goes to the model when the editing ends.

// Adds the factory to the dialogs' windows; once, however often it is called.
void AddTransLookupComboWidgets();
