// The crypto provider's settings file ("~/.Validata/zpki.ini"): its profiles, the current
// one, choosing a profile (which writes the file back) and reading it again.
//
// Input: one selector byte (which listed profile to choose), then the file.

#include "fuzz/FuzzSupport.h"

#include "libraries/Validata/Source/Validata.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

using namespace Validata;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  // The provider finds its file in the home folder: a folder of this run's own.
  static QTemporaryDir home;
  static const bool ready = home.isValid() && QDir(home.path()).mkpath(".Validata") &&
                            setenv("HOME", home.path().toLocal8Bit().constData(), 1) == 0;
  if (!ready)
    return 0;
  const std::string path = TValidataSettings::ZpkiIniFileName();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << input.View();

  TValidataProfiles profiles;
  TValidataSettings::GetProfiles(profiles);
  const std::string current = TValidataSettings::GetCurrentProfile(pkiValidata);
  if (!current.empty())
    fuzz::Expect(TValidataSettings::GetPkiType(current) == pkiValidata ||
                     TValidataSettings::GetPkiType(current) == pkiMicrosoft,
                 "a current profile of no PKI type");
  if (profiles.empty())
    return 0;
  const TValidataProfile& chosen = profiles[input.Selector % profiles.size()];
  if (!TValidataSettings::SetCurrentProfile(pkiValidata, chosen.Name))
    return 0;
  // What was written back reads again with the same profiles.
  TValidataProfiles again;
  TValidataSettings::GetProfiles(again);
  fuzz::Expect(again.size() == profiles.size(), "choosing a profile changed the profiles");
  return 0;
}
