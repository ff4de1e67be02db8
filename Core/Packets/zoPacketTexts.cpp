/*
 * Looks up packet texts in the shared TConsts table, after filling that table with the English
 * defaults below. PacketText runs Register first, so a caller needs no set-up step of its own.
 */
#include "Core/Packets/zoPacketTexts.h"

#include "libraries/TarvoLocale/Source/zoConsts.h"

namespace {

struct TDefault {
  const char* Key;
  const char* Text;
};

constexpr TDefault kDefaults[] = {
    {"ImportBadMismatch", "data does not match order type"},
    {"ImportMissingCol", "'%s' column value missing"},
    {"PacketPrompt", "packet"},
    {"DeletePacket", "Delete %d %[record;records]?"},
    {"ClearPacket", "Clear packet?"},
    {"sDonePrompt", "Packet entered."},
    {"sStopPrompt", "Stop"},
    {"sStartPrompt", "Continue"},
    {"sErrorPrompt", "Interrupt execution"},
    {"sNoAskPrompt", "Don't show execution results"},
    {"PacketStatus", "%d %[transaction;transactions]. Press \"Enter\" to enter packet"},
    {"PacketInterrupted", "Packet entry interrupted."},
    {"PacketFailed", "Packet entered with errors."},
    {"Result", "Executed:\t%d of %d\r\nOk:\t%d\r\nBad:\t%d"},
    {"Interrupted", "Interrupted"},
    {"Success", "Succeded"},
    {"PartialSuccess", "Executed with errors"},
    {"Failure", "Failed"},
    {"MassExecEmptyPkt", "No records found to process"},
    {"MassExecTooBigPktM", "Not more than %d %[record;records] can be processed at once"},
    {"MassExecTooBigPktT",
     "You've selected %d %[record;records]. Whould you like to process first %d ones"},
};

// A key that already has a default keeps it, so a text put there earlier wins over this table. The
// static pointer holds the address of the instance that was filled, so a different instance is
// filled in its turn.
void Register() {
  static TConsts* registered = nullptr;
  TConsts& consts = TConsts::Instance();
  if (registered == &consts)
    return;
  for (const TDefault& entry : kDefaults)
    if (consts.Default(QString::fromLatin1(entry.Key)).isEmpty())
      consts.SetValue(QLatin1String(entry.Key), QString::fromUtf8(entry.Text));
  // Set last, so that a fill cut short by an exception is tried again on the next call.
  registered = &consts;
}

} // namespace

QString PacketText(const char* key) {
  Register();
  return ConstValue(QString::fromLatin1(key));
}
