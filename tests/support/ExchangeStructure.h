#pragma once
// The local exchange's interface structure (the currency market's interface, version 2) read
// through the real client library into an interface model.
//
//   tt_test::ExchangeSim sim;
//   TTarvoIface iface;
//   ASSERT_TRUE(tt_test::LoadExchangeStructure(tt_test::JxtLibrary::Shared(JXTSRL_LIBRARY), sim,
//                                              iface));

#include "Core/Session/zoTarvoIface.h"
#include "tests/support/ExchangeSim.h"
#include "tests/support/JxtLibrary.h"
#include "tests/support/TempFolder.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>

namespace tt_test {

// Logs on to `sim` (its server `server`, the interface `interfaceName`) as MU0001, loads the
// structure into `iface` and logs off again; a failure names the step that failed.
inline ::testing::AssertionResult
LoadExchangeStructure(JxtLibrary& jxt, const ExchangeSim& sim, TTarvoIface& iface,
                      const std::string& server = "EXSIM",
                      const std::string& interfaceName = "IFCBroker_CUR") {
  const TempFolder logs;
  const std::string params = "HOST=127.0.0.1:" + std::to_string(sim.Port()) +
                             "\r\nSERVER=" + server +
                             "\r\nUSERID=MU0001\r\nPASSWORD=demo1\r\nInterface=" + interfaceName +
                             "\r\nLOGFOLDER=" + logs.Path() + "\r\nEncrypt.AllowPlainLogon=1\r\n";
  char text[256] = {};
  const int32_t idx = jxt.JxtConnect(params.c_str(), text);
  if (idx < 1)
    return ::testing::AssertionFailure() << "log-on failed: " << text;
  TJxtMsg* msg = nullptr;
  if (const int32_t rc = jxt.JxtStructure2(idx, &msg); rc != 0) {
    jxt.JxtDisconnect(idx);
    return ::testing::AssertionFailure() << "no structure: " << rc;
  }
  iface.LoadFromBuf(QByteArray(msg->Data, qsizetype(msg->DataLen)), 2);
  jxt.JxtFreeBuffer(idx);
  jxt.JxtDisconnect(idx);
  return ::testing::AssertionSuccess();
}

} // namespace tt_test
