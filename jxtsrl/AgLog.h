#pragma once
// The log interface of a connection: event lines formatted here, written by DoLog.

#include <cstdint>
#include <string>
#include <string_view>

namespace jxtsrl {

enum TLoktLogEvent {
  leConnect,
  leDisconnect,
  leSend,
  leStartPacket,
  leAddMessage,
  leEndPacket,
  leRecv,
  leGetMessage,
  leAddRequest,
  leConnectEx,
  leResetPacket,
  leProcCall,
  leProcReturn,
  leSimple
};

class TBaseLoktLog {
 public:
  virtual ~TBaseLoktLog() = default;
  virtual bool GetEnabled() const { return fEnabled; }
  virtual void SetEnabled(bool enabled) { fEnabled = enabled; }

  // "<event>\t\t<text>".
  void Log(TLoktLogEvent event, std::string_view text);
  // A packet event: "<event>\t0x<type in upper-case hex>\t<length>\t\"<text>\"".
  void Log(TLoktLogEvent event, uint32_t msgType, int32_t length, std::string_view text);

 protected:
  virtual void DoLog(TLoktLogEvent event, std::string_view text) = 0;
  bool fEnabled = true;
};

} // namespace jxtsrl
