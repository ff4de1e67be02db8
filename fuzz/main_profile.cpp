// The main window's part of the profile: the snapping options under "Snapping". Any document
// is read or refused by the XML reader; what is read leaves sizes the snapping arithmetic can
// work with, and written back it reads back the same.
//
// Input: one selector byte (unused), then the profile's bytes.

#include "fuzz/FuzzSupport.h"

#include "Core/MainForm/zoBaseMainFormProfile.h"
#include "Platform/Rtl/Exception.h"
#include "Platform/Rtl/Xml.h"
#include "libraries/TarvoControls/Source/MDIModel.h"

namespace {

bool Usable(const TLocation& size) {
  return size.X() >= 1 && size.X() <= kMaxSnapSize && size.Y() >= 1 && size.Y() <= kMaxSnapSize;
}

bool Same(const TSnapping& a, const TSnapping& b) {
  return a.SnapToGrid == b.SnapToGrid && a.KeepInside == b.KeepInside &&
         a.ParentSnap == b.ParentSnap && a.FriendSnap == b.FriendSnap &&
         a.GridSize().AsPoint() == b.GridSize().AsPoint() &&
         a.SnapSize().AsPoint() == b.SnapSize().AsPoint();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::TInput input(data, size);
  TXmlDocument profile;
  try {
    profile = TXmlDocument::LoadFromString(QString::fromUtf8(input.Bytes()));
  } catch (const Exception&) {
    return 0;
  }
  TSnapping read;
  LoadSnapping(profile.DocumentElement(), read);
  fuzz::Expect(Usable(read.GridSize()) && Usable(read.SnapSize()), "an unusable snapping size");
  TXmlDocument written(QStringLiteral("Profile"));
  SaveSnapping(written.DocumentElement(), read);
  TSnapping again;
  LoadSnapping(TXmlDocument::LoadFromString(written.SaveToString()).DocumentElement(), again);
  fuzz::Expect(Same(read, again), "the snapping options do not read back");
  return 0;
}
