#pragma once
// The edition's default desktop page: the document "Pelnor_default_layout" of the resource
// tree, the positions module's default sheet, which the DefaultLayoutPage command loads onto
// the desktop. The command is the user's explicit request: a page already on the desktop is
// activated and replaced only when the user agrees, a page the user deleted comes back, and a
// program without the document says so. GUI thread only.

#include <QString>

#include <cstdint>

#include <memory>

class TfmMain;
class TmdlKQBaseActions;

class TDefaultLayoutPage {
 public:
  static const QString kResourceName;
  // The module the page belongs to, as messages name it.
  static const QString kModuleName;

  // `form` must outlive the page.
  explicit TDefaultLayoutPage(TfmMain& form);
  ~TDefaultLayoutPage();
  TDefaultLayoutPage(const TDefaultLayoutPage&) = delete;
  TDefaultLayoutPage& operator=(const TDefaultLayoutPage&) = delete;

  // DefaultLayoutPageExecute. Nothing without a desktop.
  void Load();
  // At logon onto the last session's desktop, by the profile's `state`: 0 loads the page
  // unless it is there or the user deleted it, 1 loads it again where it is (keeping the
  // active sheet), without asking; then `state` is 2 and the page is left to the user. A
  // program without the document, or no desktop, leaves `state` as it is, so that the page
  // still comes once there is one.
  void LoadAtLogon(int32_t& state);

 private:
  class THost;
  TfmMain& fForm;
  std::unique_ptr<THost> fHost;
  TmdlKQBaseActions* fModule = nullptr; // owned by fHost
};
