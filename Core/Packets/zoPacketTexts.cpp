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
};

void Register() {
  static TConsts* registered = nullptr;
  TConsts& consts = TConsts::Instance();
  if (registered == &consts)
    return;
  for (const TDefault& entry : kDefaults)
    if (consts.Default(QString::fromLatin1(entry.Key)).isEmpty())
      consts.SetValue(QLatin1String(entry.Key), QString::fromUtf8(entry.Text));
  registered = &consts;
}

} // namespace

QString PacketText(const char* key) {
  Register();
  return ConstValue(QString::fromLatin1(key));
}
