#pragma once
// The servers a connection may use: the "address[:port]" list of the HOST parameter, the
// simple connect that tries them in order, and the balanced connect that probes all of
// them at once and takes the least loaded one.

#include "jxtsrl/AcsProto.h"
#include "jxtsrl/ZSockets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jxtsrl {

enum TSockAddrState {
  ssDisconnected,
  ssError,
  ssConnecting,
  ssWriting,
  ssReading,
  ssNoBalance,
  ssOK
};

struct TSockAddrItem {
  sockaddr_in Address{};
  int Socket = -1;
  TSockAddrState State = ssDisconnected;
  int64_t ConnectInstant = 0; // steady microseconds
  int64_t StartInstant = 0;
  int64_t TripInstant = 0;
  int64_t ConnectTime = 0;
  int64_t AvgTripTime = 0;
  int32_t PacketCount = 0;
  TBalanceInfo BalanceInfo;
  std::string TargetAddr; // "host:port" as given
  std::string Host;
  bool Preferred = false;
  uint32_t ServerVersion = 0;
  uint64_t AccessTime = 0;
  bool HasCipherList = false;
  TCipherList CipherList;
  std::string Reply; // bytes of the balance reply read so far
  // The probe was answered, but not with a balance reply that reads.
  bool UnexpectedReply = false;
};

struct THostEntry {
  std::string Host;
  std::string Port;
};

// Splits "a[:p],b[:p]" (blanks around entries ignored); an entry without a port takes
// `defaultPort`.
std::vector<THostEntry> ParseHostList(const std::string& hosts, const std::string& defaultPort);

struct TDiscoveryResult {
  std::unique_ptr<TZSocket> Stream;
  TSockAddrItem Winner;
  std::vector<TSockAddrItem> Probed; // every probed address with its final state
};

class TAddrList {
 public:
  TAddrList(std::vector<THostEntry> hosts, int32_t maxConnectTimeMs, int32_t minConnectTimeMs)
      : fHosts(std::move(hosts)), fMaxConnectTime(maxConnectTimeMs),
        fMinConnectTime(minConnectTimeMs) {}

  // Old mode: each entry in order, once; stops when CONNECTTIME has passed since the first.
  // Raises the last entry's socket error; null when time ran out.
  std::unique_ptr<TZSocket> SimpleConnect(int streamTimeout);

  // New mode: every address is probed in parallel with a balance request; the preferred
  // host wins among those that answered up, else the least loaded one. Its probe socket
  // becomes the stream, and the winner notice goes out on it when the server knows it.
  // Null stream when no server answered within CONNECTTIME.
  TDiscoveryResult BalancedConnect(const std::string& serverId, const std::string& userId,
                                   const std::string& preferredHost, int streamTimeout);

  // The order of preference among answered items: preferred first, then load.
  static bool Better(const TSockAddrItem& a, const TSockAddrItem& b);
  static uint64_t Load(const TSockAddrItem& item);

 private:
  std::vector<THostEntry> fHosts;
  int32_t fMaxConnectTime;
  int32_t fMinConnectTime;
};

} // namespace jxtsrl
