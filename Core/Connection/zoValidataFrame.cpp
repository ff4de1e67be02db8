/*
 * Carries the Validata settings between XML, the page state and the connection's parameter lines.
 * Load and Save keep the stored profile name as it is; Exec and the page's LoadFrom pass it
 * through EnsureValidataProfileExists, so a name the settings file does not list is replaced
 * there. In the page, setters refuse edits to disabled controls, UseValidataClick brings the
 * dependent state in line with the use box, and Changed tells the view.
 */
#include "Core/Connection/zoValidataFrame.h"

#include "Base/zoUtils.h"
#include "Platform/Rtl/StringList.h"
#include "Platform/Rtl/Win1251Text.h"
#include "libraries/Validata/Source/Validata.h"

#include <string>
#include <utility>

namespace {

const QString kValidata = QStringLiteral("validata");
const QString kProfileNameAttr = QStringLiteral("profilename");
const QString kNoLdapAttr = QStringLiteral("noldap");
const QString kNoCrlUpdateAttr = QStringLiteral("nocrlupdate");
const QString kSecureAttr = QStringLiteral("secure");

const QString kSigning = QStringLiteral("Signing");
const QString kSigningProfileName = QStringLiteral("Signing.ProfileName");
const QString kSigningInitFlags = QStringLiteral("Signing.InitFlags");
const QString kEncrypt = QStringLiteral("Encrypt");

// Bits of the provider's initialisation flags the page decides.
constexpr int kInitNoCrlUpdate = 1;
constexpr int kInitNoLdap = 4;

QString FromFile(const std::string& bytes) {
  return Win1251ToString(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

std::string ToFile(const QString& text) {
  // A character that windows-1251 lacks cannot come through unchanged, so a name holding one may
  // match no listed profile.
  const QByteArray bytes = StringToWin1251Lossy(text);
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

// --- TValidataConfig ----------------------------------------------------------------------

void TValidataConfig::AssignTo(TCryptoConfig& target) const {
  TCryptoConfig::AssignTo(target);
  // A target of another class gets only what the base call gives it.
  if (auto* validata = dynamic_cast<TValidataConfig*>(&target)) {
    validata->ProfileName = ProfileName;
    validata->NoLdap = NoLdap;
    validata->NoCrlUpdate = NoCrlUpdate;
    validata->Secure = Secure;
  }
}

void TValidataConfig::Load(const TXmlNode& element) {
  TCryptoConfig::Load(element);
  // A missing element or child is no error: it gives no profile, NoLdap true and NoCrlUpdate
  // false. Note that NoLdap is false in a newly made object but true after loading an element
  // without the attribute.
  const TXmlNode validata = element ? element.Child(kValidata) : TXmlNode();
  ProfileName = validata ? validata.Attribute(kProfileNameAttr) : QString();
  NoLdap = validata ? validata.BoolAttribute(kNoLdapAttr, true) : true;
  NoCrlUpdate = validata ? validata.BoolAttribute(kNoCrlUpdateAttr, false) : false;
  Secure = element ? element.BoolAttribute(kSecureAttr, true) : true;
}

void TValidataConfig::Save(TXmlNode element) const {
  TCryptoConfig::Save(element);
  if (!element)
    return;
  // The child is written even when no profile is chosen, so that an earlier profile name in the
  // element is overwritten and not left behind.
  TXmlNode validata = element.NeedChild(kValidata);
  validata.SetAttribute(kProfileNameAttr, ProfileName);
  validata.SetBoolAttribute(kNoLdapAttr, NoLdap);
  validata.SetBoolAttribute(kNoCrlUpdateAttr, NoCrlUpdate);
  element.SetBoolAttribute(kSecureAttr, Secure);
}

void TValidataConfig::Exec(TStringList& params) const {
  TCryptoConfig::Exec(params);
  TStringsHelper lines(params);
  // Checked against the settings file at the time of the call, so the lines may name another
  // profile than ProfileName, which itself stays unchanged.
  const QString profile = EnsureValidataProfileExists(ProfileName);
  lines.ReplaceParam(kSigningProfileName, QuotedProfileName(profile));
  if (!profile.isEmpty()) {
    lines.ReplaceParam(kSigning, QStringLiteral("Validata"));
    // The bits do not overlap, so adding them is the same as combining them: both options give 4 +
    // 1 = 5, NoLdap alone 4, neither 0.
    const int flags = (NoLdap ? kInitNoLdap : 0) + (NoCrlUpdate ? kInitNoCrlUpdate : 0);
    lines.ReplaceParam(kSigningInitFlags, QString::number(flags));
  } else {
    // The block may hold these lines from an earlier fill; without a profile they must go.
    lines.DeleteParam(kSigning);
    lines.DeleteParam(kSigningInitFlags);
  }
  // Without encryption the line stays, empty, so that the library does not fall back to
  // its own default.
  lines.ReplaceParam(kEncrypt, Secure ? QStringLiteral("Any") : QString(), true);
}

QString QuotedProfileName(const QString& name) {
  const bool outerBlank = !name.isEmpty() && (name.front().isSpace() || name.back().isSpace());
  if (!name.contains(u'"') && !outerBlank)
    return name;
  QString quoted = name;
  // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
  // too: a"b becomes "a""b". A blank inside the name, as in my key, needs no quoting.
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

QString EnsureValidataProfileExists(const QString& name) {
  // An empty name means that Validata is off. Passed on, it could come back as a real profile and
  // switch it on.
  if (name.isEmpty())
    return QString();
  return FromFile(Validata::TValidataSettings::EnsureProfileExists(ToFile(name)));
}

QStringList ValidataProfiles() {
  Validata::TValidataProfiles profiles;
  Validata::TValidataSettings::GetProfiles(profiles);
  QStringList names;
  names.reserve(qsizetype(profiles.size()));
  for (const auto& profile : profiles)
    names.append(FromFile(profile.Name));
  return names;
}

int& CryptoConfigKinds() {
  static int kinds = 0;
  return kinds;
}

// --- TValidataPage ------------------------------------------------------------------------

TValidataPage::TValidataPage() : TValidataPage(ValidataProfiles()) {}

TValidataPage::TValidataPage(QStringList profiles) : fProfiles(std::move(profiles)) {}

void TValidataPage::LoadFrom(const TCryptoConfig& config) {
  const auto* validata = dynamic_cast<const TValidataConfig*>(&config);
  if (!validata)
    return;
  fUseValidataEnabled = !fProfiles.isEmpty();
  // The index alone decides whether the use box is checked. With profiles A and B, a stored B
  // gives 1 and a checked box; an empty name gives -1 and an unchecked one. So does a profile
  // added to the file after this page read its list.
  fProfileIndex = int(fProfiles.indexOf(EnsureValidataProfileExists(validata->ProfileName)));
  fUseValidata = fProfileIndex >= 0;
  fLdap = fUseValidata && !validata->NoLdap;
  fNoCrlUpdate = fUseValidata && validata->NoCrlUpdate;
  UseValidataClick();
  fSecure = validata->Secure;
  Changed();
}

void TValidataPage::SaveTo(TCryptoConfig& config) const {
  auto* validata = dynamic_cast<TValidataConfig*>(&config);
  if (!validata)
    return;
  validata->ProfileName =
      fUseValidata && fProfileIndex >= 0 ? fProfiles.at(fProfileIndex) : QString();
  // Without a profile both flags are stored as false, so NoLdap is not simply the opposite of the
  // LDAP box.
  const bool used = !validata->ProfileName.isEmpty();
  validata->NoLdap = used && !fLdap;
  validata->NoCrlUpdate = used && fNoCrlUpdate;
  validata->Secure = fSecure;
}

void TValidataPage::SetUseValidata(bool value) {
  if (!fUseValidataEnabled || value == fUseValidata)
    return;
  fUseValidata = value;
  UseValidataClick();
  Changed();
}

void TValidataPage::SetProfileIndex(int index) {
  // An index of -1 is accepted while the use box is checked; SaveTo then stores an empty profile
  // name, the same as not using Validata.
  if (!fProfileEnabled || index < -1 || index >= fProfiles.size() || index == fProfileIndex)
    return;
  fProfileIndex = index;
  Changed();
}

void TValidataPage::SetLdap(bool value) {
  if (!fProfileEnabled || value == fLdap)
    return;
  fLdap = value;
  Changed();
}

void TValidataPage::SetNoCrlUpdate(bool value) {
  if (!fProfileEnabled || value == fNoCrlUpdate)
    return;
  fNoCrlUpdate = value;
  Changed();
}

void TValidataPage::SetSecure(bool value) {
  if (!fSecureEnabled || value == fSecure)
    return;
  fSecure = value;
  Changed();
}

void TValidataPage::UseValidataClick() {
  fProfileEnabled = fUseValidata;
  if (!fProfileEnabled) {
    fLdap = false;
    fNoCrlUpdate = false;
    // The choice is forgotten here, so checking the box again starts from the first profile with
    // both options off.
    fProfileIndex = -1;
  } else if (fProfileIndex < 0 && !fProfiles.isEmpty()) {
    fProfileIndex = 0;
  }
  // Checking the use box turns the secure state on; unchecking it only unlocks the control, and an
  // earlier choice does not come back.
  fSecureEnabled = !fUseValidata;
  if (!fSecureEnabled)
    fSecure = true;
}

void TValidataPage::Changed() const {
  if (OnChanged)
    OnChanged();
}

void RegisterValidataConfig() {
  // Objects from this factory pass the dynamic casts in the page's LoadFrom and SaveTo.
  CryptoConfigClass() = [] { return std::make_unique<TValidataConfig>(); };
  // Bridge connections only.
  CryptoConfigKinds() = 2;
}
