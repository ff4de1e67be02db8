// Encrypt and decrypt of one packet body on an established channel, per body size: TLS
// (the library's provider at both ends) and, with the stand-in provider, GOST frames.

#include "jxtsrl/Cipher.Provider.OpenSsl.h"
#include "tools/exchange-sim/SimTls.h"

#ifdef TT_BENCH_GOST
#include "jxtsrl/Cipher.Provider.Validata.h"
#include "tests/support/validata-standin/StandinPki.h"
#endif

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

using namespace jxtsrl;

namespace {

// Gives the same text for a given size on each run. The letters step by 7, so a body starts A, H,
// O, V, C; 7 and 26 share no factor, so all 26 letters occur before the pattern repeats.
std::string Body(std::size_t size) {
  std::string body(size, ' ');
  for (std::size_t i = 0; i < size; ++i)
    body[i] = char('A' + (i * 7) % 26);
  return body;
}

// Client and server providers over one finished TLS handshake.
struct TTlsPair {
  TTlsPair() {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tt-tls-bench-XXXXXX";
    dir = mkdtemp(pattern);
    exsim::GenerateTestCertificates(dir);
    server =
        std::make_unique<TOpenSslSessionEncryptProvider>(dir + "/server.pem", dir + "/server.key");
    client = std::make_unique<TOpenSslSessionEncryptProvider>("", "");
    client->SetCAFile(dir + "/ca.pem");
    client->SetPeerHost("localhost");
    server->CreateConnection(false);
    client->CreateConnection(true);
    // c carries what the client produces and s what the server produces, each being the other
    // end's next input. A buffer is handed back to the provider that filled it before that
    // provider fills it again.
    TJxtBuffer c, s;
    client->ClientStep(0, {}, c);
    server->ServerStep(0, c, s);
    client->FreeBuffer(c);
    client->ClientStep(1, s, c);
    server->FreeBuffer(s);
    server->ServerStep(1, c, s);
    client->FreeBuffer(c);
    client->ClientStep(2, s, c);
    server->FreeBuffer(s);
    if (!client->ConnectionEstablished())
      throw std::runtime_error("TLS handshake failed");
  }
  ~TTlsPair() { std::filesystem::remove_all(dir); }
  std::string dir;
  std::unique_ptr<TOpenSslSessionEncryptProvider> server, client;
};

// The handshake is finished before the loop starts, so only the record traffic is timed.
void BM_TlsEncryptDecrypt(benchmark::State& state) {
  TTlsPair pair;
  const std::string body = Body(std::size_t(state.range(0)));
  const TJxtBuffer source = TJxtBuffer::CreateFrom(body);
  for (auto _ : state) {
    // Each sealed body is opened before the next one is made: TLS numbers its records implicitly,
    // so the server must see them all, in the order the client sealed them. Freeing both buffers
    // is part of the measured time.
    TJxtBuffer sealed, opened;
    pair.client->Encrypt(source, sealed);
    pair.server->Decrypt(sealed, opened);
    benchmark::DoNotOptimize(opened.buf);
    pair.client->FreeBuffer(sealed);
    pair.server->FreeBuffer(opened);
  }
  // The plaintext counts once per iteration although it is both sealed and opened: 1000 iterations
  // of 4096 bytes report 4,096,000.
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// A TLS record holds at most 16384 bytes of plaintext, so 256 and 4096 fit in one record while
// 60000 needs at least four.
BENCHMARK(BM_TlsEncryptDecrypt)->Arg(256)->Arg(4096)->Arg(60000);

#ifdef TT_BENCH_GOST
// Client and server frame-encrypt providers over the stand-in, after the certificate exchange.
struct TGostPair {
  TGostPair() {
    Validata::SetVcertInstallFolderForTesting(StandinPki::VariantFolder("full"));
    StandinPki::TTestCa ca;
    StandinPki::TIssueOptions options;
    options.Subject = "CN=Trader,O=Firm";
    const auto clientCert = ca.Issue(options);
    options.Subject = "CN=Exchange,O=TEST Exchange";
    const auto serverCert = ca.Issue(options);
    clientStore = home.MakeFolder("client");
    serverStore = home.MakeFolder("server");
    // Each store gets its own end's certificate and the shared CA's, but not the peer's.
    StandinPki::WriteStore(clientStore, {clientCert}, ca.CertPem());
    StandinPki::WriteStore(serverStore, {serverCert}, ca.CertPem());
    client = Make(clientStore);
    server = Make(serverStore);
    client->CreateConnection(true);
    server->CreateConnection(false);
    TJxtBuffer c, s, none;
    client->ClientStep(0, {}, c);
    server->ServerStep(0, c, s);
    client->ClientStep(1, s, none);
    client->FreeBuffer(c);
    server->FreeBuffer(s);
  }
  // The providers are reset by hand because members are destroyed only after this body, which
  // would be after the install folder has changed.
  ~TGostPair() {
    client.reset();
    server.reset();
    Validata::SetVcertInstallFolderForTesting(std::string());
  }
  static std::unique_ptr<TValidataFrameEncryptProvider> Make(const std::string& store) {
    TValidataParams keys;
    keys.BasePath = store;
    keys.Capabilities = Validata::TValidataCapabilities{Validata::vcpEncryption};
    return std::make_unique<TValidataFrameEncryptProvider>(keys, TCipherLogger());
  }
  StandinPki::TTempHome home;
  std::string clientStore, serverStore;
  std::unique_ptr<TValidataFrameEncryptProvider> client, server;
};

void BM_GostFrameEncryptDecrypt(benchmark::State& state) {
  TGostPair pair;
  const std::string body = Body(std::size_t(state.range(0)));
  const TJxtBuffer source = TJxtBuffer::CreateFrom(body);
  for (auto _ : state) {
    TJxtBuffer sealed, opened;
    pair.client->Encrypt(source, sealed);
    pair.server->Decrypt(sealed, opened);
    benchmark::DoNotOptimize(opened.buf);
    pair.client->FreeBuffer(sealed);
    pair.server->FreeBuffer(opened);
  }
  // Counted as in the TLS benchmark, so the two compare directly at equal sizes.
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_GostFrameEncryptDecrypt)->Arg(256)->Arg(4096)->Arg(60000);
#endif

} // namespace
