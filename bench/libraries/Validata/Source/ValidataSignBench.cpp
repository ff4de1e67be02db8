// Signing and verifying one packet through the binding, beside the provider's own entry
// points called directly: the difference is what the binding adds per packet (parameter
// records, output-block checks, signature objects).

#include "libraries/Validata/Source/Validata.h"
#include "tests/support/validata-standin/StandinPki.h"

#include <benchmark/benchmark.h>
#include <cstring>

using namespace Validata;

namespace {

// The environment the four benchmarks share: a temporary store with one issued certificate, a
// provider opened on it, a 1024-byte packet and that packet already signed.
struct TBenchEnv {
  TBenchEnv() {
    SetVcertInstallFolderForTesting(StandinPki::VariantFolder("full"));
    StandinPki::TIssueOptions options;
    options.Subject = "CN=Bench";
    const auto user = ca.Issue(options);
    const std::string folder = home.MakeFolder("bench");
    StandinPki::WriteStore(folder, {user}, ca.CertPem());
    provider = TValidataCryptoProvider::CreateLocalEx(pkiValidata, folder, "", 0);
    packet.assign(1024, 'p');
    std::memset(&packetBlock, 0, sizeof(packetBlock));
    // Takes a raw pointer into packet, which stays a member and is not changed again, so the
    // pointer remains valid.
    CreateFrom(packetBlock, packet.data(), static_cast<uint32_t>(packet.size()));
    // Signed once here, so the verify benchmarks have their input without timing a signature.
    provider->SignMem(true, packetBlock, signedBlock, false, nullptr, true);
  }
  ~TBenchEnv() {
    // The block is released through the provider, so this must come before the reset; the folder
    // override is cleared once the provider is gone.
    provider->FreeMemBlk(signedBlock);
    provider.reset();
    SetVcertInstallFolderForTesting(std::string());
  }
  StandinPki::TTempHome home;
  StandinPki::TTestCa ca;
  std::unique_ptr<TValidataCryptoProvider> provider;
  std::string packet;
  TMemBlk packetBlock{};
  TMemBlk signedBlock{};
};

// Built on the first call, which each benchmark makes ahead of its timed loop, so the set-up is
// not measured.
TBenchEnv& Env() {
  static TBenchEnv env;
  return env;
}

void BM_SignMemDirect(benchmark::State& state) {
  TBenchEnv& env = Env();
  TSignParams params{8, nullptr};
  for (auto _ : state) {
    TMemBlk out{};
    env.provider->Api().fCmsBlkAttSignMem(env.provider->Context(), &params, &env.packetBlock, &out);
    // Freed in every iteration here and in BM_SignMem, so both times include the release and
    // memory does not grow.
    env.provider->FreeMemBlk(out);
  }
}
BENCHMARK(BM_SignMemDirect);

void BM_SignMem(benchmark::State& state) {
  TBenchEnv& env = Env();
  for (auto _ : state) {
    TMemBlk out{};
    env.provider->SignMem(true, env.packetBlock, out, false, nullptr, true);
    env.provider->FreeMemBlk(out);
  }
}
BENCHMARK(BM_SignMem);

void BM_VerifyMemDirect(benchmark::State& state) {
  TBenchEnv& env = Env();
  TVerifyParams params;
  std::memset(&params, 0, sizeof(params));
  params.Info = 0x7FFFF;
  for (auto _ : state) {
    TVerifyResult result{};
    TMemBlk out{};
    env.provider->Api().fCmsBlkAttVerifyMem(env.provider->Context(), &params, &env.signedBlock,
                                            &out, &result);
    // The certificates are reached through result, so they are freed before result itself is;
    // entries without one are skipped.
    for (uint32_t i = 0; i < result.SignNum; ++i)
      if (result.Signs[i].Cert)
        env.provider->Api().fFreeCert(env.provider->Context(), result.Signs[i].Cert);
    env.provider->Api().fFreeVerifyResult(env.provider->Context(), &result);
    env.provider->FreeMemBlk(out);
  }
}
BENCHMARK(BM_VerifyMemDirect);

void BM_VerifyMem(benchmark::State& state) {
  TBenchEnv& env = Env();
  for (auto _ : state) {
    // Declared inside the loop so that destroying the signature objects is timed too, as the
    // explicit frees are in the direct version.
    std::unique_ptr<TValidataSignatures> signatures;
    TMemBlk out{};
    benchmark::DoNotOptimize(env.provider->VerifyMem(&signatures, env.signedBlock, &out, false));
    env.provider->FreeMemBlk(out);
  }
}
BENCHMARK(BM_VerifyMem);

} // namespace
