#pragma once
// Commands of the catalogue that cannot run in this program (yet): a command that opens a
// transaction dialog while no dialog class is registered under its name, and the commands
// whose window or tool the program does not have. The action list's update disables them and
// puts the reason in their hint (the status tip), in place of an error at the click; the hint
// as written comes back once the command can run, so a dialog registered later enables its
// commands by itself.

#include <QHash>
#include <QString>

class TContainedAction;
class TCustomAction;
class TfmBaseMain;

class TCommandAvailability {
 public:
  explicit TCommandAvailability(TfmBaseMain& form) : fForm(form) {}

  // The reason `action` cannot run; empty when it can.
  QString MissingPart(TContainedAction* action) const;
  // The action list's update of one action: an action that cannot run gets its own update
  // (which decides whether it shows), then is disabled with the reason as its hint, `handled`
  // set so that its own update does not run again and enable it;
  // one that can run again gets its hint back and is enabled (its own update follows).
  void Update(TContainedAction* action, bool& handled);

 private:
  TfmBaseMain& fForm;
  // Of each action disabled here: its own hint, and the reason shown in its place. A hint
  // found in place of the reason was written since (the command's own, newer) and is the one
  // that comes back. The catalogue's actions live as long as the window, this object no
  // longer.
  struct THint {
    QString Own;
    QString Shown;
  };
  QHash<const TCustomAction*, THint> fHints;
};
