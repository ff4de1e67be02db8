#pragma once
// The menu entries and bars a session's user may use, on the screen: the main window's view
// follows what the currency main window's session hooks decide (TSessionChrome). GUI thread
// only.

class TfmBaseMainView;
class TfmMain;

// From now on, each session shows the action menu's send-message and order-packet entries
// and the edition's bars ("ActionsToolbar", "ExchangeTablesToolbar", "FirmTablesToolbar",
// "AdminActionsToolbar", "BankAccFilterToolbar") as `core` decides once the session's tables
// are in. A session that ends leaves them as they are. `view` must outlive `core`'s session
// hooks or leave them first (the follower does nothing once the view is gone).
void FollowSessionChrome(TfmBaseMainView& view, TfmMain& core);
