#pragma once
// The edition's default desktop page: the document "Pelnor_default_layout" of the resource
// tree, the positions module's default sheet, which the DefaultLayoutPage command loads onto
// the desktop. The command is the user's explicit request: a page already on the desktop is
// activated and replaced only when the user agrees, a page the user deleted comes back, and a
// program without the document says so. GUI thread only.

#include <QString>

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

 private:
  class THost;
  TfmMain& fForm;
  std::unique_ptr<THost> fHost;
  TmdlKQBaseActions* fModule = nullptr; // owned by fHost
};
