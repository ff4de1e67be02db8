// The version resource: the VERSIONINFO reader over any bytes, every item looked up in
// every language.
//
// Input: one selector byte (bits 0-1: the language asked for, none, "en", "ru" or "de"),
// then the resource bytes.

#include "fuzz/FuzzSupport.h"

#include "libraries/TarvoControls/Source/FileSysInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  static const char* const kLanguages[] = {"", "en", "ru", "de"};
  const QString language = QString::fromLatin1(kLanguages[input.Selector & 3]);
  TFileVersionInfo info = TFileVersionInfo::FromBytes(input.Bytes());
  for (int item = viComments; item <= viBuildTime; ++item) {
    try {
      (void)info.GetStringFileInfo(static_cast<TVerInfoData>(item), QStringLiteral("Custom"),
                                   language);
    } catch (const Exception&) {
    }
  }
  return 0;
}
