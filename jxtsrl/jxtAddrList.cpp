#include "jxtsrl/jxtAddrList.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace jxtsrl {

namespace {

int64_t SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

bool ResolveAddress(const THostEntry& entry, sockaddr_in& address) {
  address = sockaddr_in{};
  address.sin_family = AF_INET;
  try {
    address.sin_port = IpPort(entry.Port, "tcp");
  } catch (const ESocketError&) {
    return false;
  }
  if (inet_pton(AF_INET, entry.Host.c_str(), &address.sin_addr) == 1)
    return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(entry.Host.c_str(), nullptr, &hints, &found) != 0 || !found)
    return false;
  address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

void CloseItem(TSockAddrItem& item) {
  if (item.Socket >= 0)
    ::close(item.Socket);
  item.Socket = -1;
}

} // namespace

std::vector<THostEntry> ParseHostList(const std::string& hosts, const std::string& defaultPort) {
  std::vector<THostEntry> list;
  std::size_t start = 0;
  while (start <= hosts.size()) {
    std::size_t comma = hosts.find(',', start);
    if (comma == std::string::npos)
      comma = hosts.size();
    const std::string entry = Trim(std::string_view(hosts).substr(start, comma - start));
    if (!entry.empty()) {
      const auto colon = entry.rfind(':');
      if (colon == std::string::npos)
        list.push_back({entry, defaultPort});
      else
        list.push_back({Trim(entry.substr(0, colon)), Trim(entry.substr(colon + 1))});
    }
    start = comma + 1;
  }
  return list;
}

std::unique_ptr<TZSocket> TAddrList::SimpleConnect(int streamTimeout) {
  const int64_t start = SteadyMicros();
  for (std::size_t i = 0; i < fHosts.size(); ++i) {
    const int64_t elapsedMs = (SteadyMicros() - start) / 1000;
    if (elapsedMs > fMaxConnectTime)
      return nullptr;
    try {
      auto stream =
          std::make_unique<TZSocket>(fHosts[i].Host, fHosts[i].Port, false,
                                     int(std::max<int64_t>(1, fMaxConnectTime - elapsedMs)));
      stream->SetTimeout(streamTimeout);
      return stream;
    } catch (const ESocketError&) {
      if (i + 1 == fHosts.size())
        throw;
    }
  }
  return nullptr;
}

uint64_t TAddrList::Load(const TSockAddrItem& item) {
  const TBalanceInfo& b = item.BalanceInfo;
  return uint64_t(b.ClientNum) * std::max<uint32_t>(b.MsPerClient, 1) + b.MinRequestTime;
}

bool TAddrList::Better(const TSockAddrItem& a, const TSockAddrItem& b) {
  if (a.Preferred != b.Preferred)
    return a.Preferred;
  const uint64_t loadA = Load(a), loadB = Load(b);
  if (loadA != loadB)
    return loadA < loadB;
  if (a.BalanceInfo.ClientNum != b.BalanceInfo.ClientNum)
    return a.BalanceInfo.ClientNum < b.BalanceInfo.ClientNum;
  return a.AvgTripTime < b.AvgTripTime;
}

TDiscoveryResult TAddrList::BalancedConnect(const std::string& serverId, const std::string& userId,
                                            const std::string& preferredHost, int streamTimeout) {
  TDiscoveryResult result;
  const std::string request = BuildBalanceRequest(serverId, userId);
  const int64_t start = SteadyMicros();
  const int64_t hardEnd = start + int64_t(fMaxConnectTime) * 1000;
  std::vector<TSockAddrItem>& items = result.Probed;

  for (const THostEntry& entry : fHosts) {
    TSockAddrItem item;
    item.TargetAddr = entry.Host + ":" + entry.Port;
    item.Host = entry.Host;
    item.Preferred = !preferredHost.empty() && (SameText(preferredHost, entry.Host) ||
                                                SameText(preferredHost, item.TargetAddr));
    if (!ResolveAddress(entry, item.Address)) {
      item.State = ssError;
      items.push_back(item);
      continue;
    }
    item.Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (item.Socket < 0) {
      item.State = ssError;
      items.push_back(item);
      continue;
    }
    item.ConnectInstant = SteadyMicros();
    if (::connect(item.Socket, reinterpret_cast<sockaddr*>(&item.Address), sizeof item.Address) ==
        0) {
      item.State = ssWriting;
    } else if (errno == EINPROGRESS) {
      item.State = ssConnecting;
    } else {
      item.State = ssError;
      CloseItem(item);
    }
    items.push_back(item);
  }

  // Once one server has answered, the others get a short grace to answer as well.
  int64_t graceEnd = hardEnd;
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const TSockAddrItem& item = items[i];
      if (item.State == ssConnecting || item.State == ssWriting)
        fds.push_back({item.Socket, POLLOUT, 0});
      else if (item.State == ssReading)
        fds.push_back({item.Socket, POLLIN, 0});
      else
        continue;
      owners.push_back(i);
    }
    const int64_t now = SteadyMicros();
    const int64_t end = std::min(hardEnd, graceEnd);
    if (fds.empty() || now >= end)
      break;
    const int rc = ::poll(fds.data(), fds.size(), int((end - now + 999) / 1000));
    if (rc < 0 && errno == EINTR)
      continue;
    if (rc <= 0)
      break;
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0)
        continue;
      TSockAddrItem& item = items[owners[k]];
      if (item.State == ssConnecting) {
        int error = 0;
        socklen_t len = sizeof error;
        if (::getsockopt(item.Socket, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
          item.State = ssError;
          CloseItem(item);
          continue;
        }
        item.ConnectTime = SteadyMicros() - item.ConnectInstant;
        item.State = ssWriting;
        continue;
      }
      if (item.State == ssWriting) {
        item.StartInstant = SteadyMicros();
        const ssize_t sent = ::send(item.Socket, request.data(), request.size(), MSG_NOSIGNAL);
        if (sent != ssize_t(request.size())) {
          item.State = ssError;
          CloseItem(item);
          continue;
        }
        ++item.PacketCount;
        item.State = ssReading;
        continue;
      }
      // Reading: the header, then the body it announces.
      char chunk[kBalanceReplyMax];
      const std::size_t want = item.Reply.size() < kPacketHdrSize
                                   ? kPacketHdrSize - item.Reply.size()
                                   : std::size_t(UnpackPacketHdr(item.Reply.data()).MsgLen) +
                                         kPacketHdrSize - item.Reply.size();
      const ssize_t got = ::recv(item.Socket, chunk, want, 0);
      if (got <= 0) {
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
          continue;
        item.State = ssError;
        CloseItem(item);
        continue;
      }
      item.Reply.append(chunk, std::size_t(got));
      if (item.Reply.size() < kPacketHdrSize)
        continue;
      TPacketHdr header = UnpackPacketHdr(item.Reply.data());
      uint32_t flags = 0;
      if (!DecodeReplyHeader(header, true, flags) || header.MsgType != rqBalance ||
          header.MsgLen + kPacketHdrSize > kBalanceReplyMax) {
        item.State = ssNoBalance;
        item.UnexpectedReply = true;
        CloseItem(item);
        continue;
      }
      if (item.Reply.size() < kPacketHdrSize + header.MsgLen)
        continue;
      item.TripInstant = SteadyMicros();
      item.AvgTripTime = item.TripInstant - item.StartInstant;
      const bool read =
          ParseBalanceInfo(item.Reply.data() + kPacketHdrSize, header.MsgLen, item.BalanceInfo);
      if (!read || item.BalanceInfo.TarvoKQUp == 0) {
        item.State = ssNoBalance;
        item.UnexpectedReply = !read;
        CloseItem(item);
        continue;
      }
      item.ServerVersion = item.BalanceInfo.ServerVer;
      item.AccessTime = item.BalanceInfo.KQAccessTime;
      item.HasCipherList = item.BalanceInfo.HasCipherList;
      item.CipherList = item.BalanceInfo.CipherList;
      item.State = ssOK;
      if (graceEnd == hardEnd) {
        const int64_t waited = item.TripInstant - start;
        graceEnd = item.TripInstant + std::min<int64_t>(std::max<int64_t>(100000, 2 * waited),
                                                        int64_t(fMinConnectTime) * 1000);
      }
    }
  }

  int best = -1;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].State == ssOK && (best < 0 || Better(items[i], items[std::size_t(best)])))
      best = int(i);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (int(i) != best)
      CloseItem(items[i]);
  if (best < 0)
    return result;

  TSockAddrItem& winner = items[std::size_t(best)];
  const int fd = winner.Socket;
  winner.Socket = -1;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  result.Stream = TZSocket::CreateConnected(fd, winner.Address, streamTimeout);
  result.Winner = winner;
  if (winner.ServerVersion >= 0x60050) {
    const std::string notice = BuildWinnerRequest(winner.Address.sin_addr.s_addr);
    result.Stream->Write(notice.data(), int64_t(notice.size()));
  }
  return result;
}

} // namespace jxtsrl
