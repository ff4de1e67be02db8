/*
 * Connects to a local TLS exchange simulator twice, first with its own CA file and then with the
 * path /nonexistent, and prints each return code, text and details for a person to read.
 */
#include "jxtsrl/jxtEngine.h"
#include "jxtsrl/jxtSecurity.h"
#include "tests/jxtsrl/protocol/SimParams.h"
#include <gtest/gtest.h>
using namespace jxtsrl;
TEST(Scratch, Tls) {
  tt_test::ExchangeSimOptions o; o.tls = true;
  tt_test::ExchangeSim sim(o);
  jxt_test::TempFolder logs;
  InstallChannelSecurity();
  for (std::string ca : {sim.CaCertPath(), std::string("/nonexistent")}) {
    TConnection conn;
    std::string text, details;
    const int32_t rc = conn.Connect(jxt_test::NewModeParams(sim, logs.Path(), "Encrypt=OpenSSL\r\nEncrypt.CAFile=" + ca + "\r\n"), text, details, "JxtConnect");
    std::cout << "rc=" << rc << " text=" << text << " details=" << details << "\n";
  }
  RemoveChannelSecurity();
}
