#pragma once
// The packet windows installed over the main window at the program's start: the registry is
// filled for every packet command (the base kinds, then the edition's); the packet dialog
// shows it, and the accept and store dialogs turn the active window's selected records into
// entries of the kind that has the action and the dialog for the road.

#include <QStringList>

#include <functional>

class TfmBaseMain;
class TOrderPacketManager;
class TRvsRecord;

// What an edition adds: its packet kinds (after the base ones), and the packet kinds that can
// hold a record's order (its order types for the record's security).
struct TEditionPackets {
  std::function<void(TfmBaseMain& form, TOrderPacketManager& registry)> AddKinds;
  std::function<QStringList(TfmBaseMain& form, TRvsRecord* record)> OrderTypes;
  // The provision of a packet entry ("Calculate Provision..."); null: the button stays hidden.
  std::function<void(TfmBaseMain& form, TRvsRecord* entry)> CalculateProvision;
};

// Fills `registry` afresh: the kinds the feature modules add on the get-order-packets
// broadcast, the base kinds (messages at 100 and money limits at 200, each for a user who may
// use its action), then the edition's; kinds whose packet table the session lacks are
// dropped.
void FillOrderPackets(TfmBaseMain& form, TOrderPacketManager& registry,
                      const TEditionPackets& edition);

// Installs the packet windows and the multiple execution's progress window.
void InstallOrderPacketDialogs(TEditionPackets edition);
