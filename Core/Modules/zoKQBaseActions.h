#pragma once
// TmdlKQBaseActions: the base of the trading engine's action modules. Besides the base it
// reaches the main window's session facade and image list, and it keeps the module's own
// default desktop sheet: a layout document in the resource tree, loaded, refreshed or deleted
// on request.
//
// A default sheet document is a "Layout" element holding a "Board" with a "Sheets" element of
// "Sheet" elements, each with its "ID" (a sheet identifier, brace-form GUID). Those IDs never
// change once a document ships: the desktop records the IDs of sheets the user deleted
// ("DeletedLayers") and a module does not bring such a sheet back.

#include "Core/Session/zoBaseActions.h"

#include <QString>
#include <cstdint>

class TImageList;
class TMDILayer;
class TMDIManager;
class TMDISystem;
class TUlsoManager;
class TXmlDocument;
class TXmlNode;

// The desktop operations a module's default sheet needs; the desktop manager implements them.
class IDefaultSheetDesktop {
 public:
  virtual ~IDefaultSheetDesktop() = default;
  // Whether the user deleted the sheet with this brace-form identifier.
  virtual bool IsLayerDeleted(const QString& id) const = 0;
  // The boards, searched in order.
  virtual TMDISystem& Boards() = 0;
  // Makes the sheet's board and the sheet active.
  virtual void ActivateLayer(TMDILayer& layer) = 0;
  // The index of the active sheet of the active board.
  virtual int ActiveLayerIndex() = 0;
  // Loads the "Layout" element, replacing the sheets that exist already.
  virtual void LoadReplacingExisting(const TXmlNode& layout) = 0;
  // Deletes the sheet and closes its windows.
  virtual void DeleteLayer(TMDILayer& layer) = 0;
};

// The desktop operations over the desktop manager.
class TMDIManagerSheets : public IDefaultSheetDesktop {
 public:
  explicit TMDIManagerSheets(TMDIManager& manager) : fManager(manager) {}
  bool IsLayerDeleted(const QString& id) const override;
  TMDISystem& Boards() override;
  void ActivateLayer(TMDILayer& layer) override;
  int ActiveLayerIndex() override;
  void LoadReplacingExisting(const TXmlNode& layout) override;
  void DeleteLayer(TMDILayer& layer) override;

 private:
  TMDIManager& fManager;
};

// What the trading engine's modules need of the main window beyond IActionsModuleHost; the
// main window implements it.
class IKQModuleHost {
 public:
  virtual ~IKQModuleHost() = default;
  virtual TUlsoManager* GetUlsoManager() = 0;
  virtual void FirmPositionsUpdate(TBasicAction* sender) = 0;
  // Appends the images to the main window's image list; answers how many it held before.
  virtual int AppendMainImages(const TImageList& images) = 0;
  virtual IDefaultSheetDesktop& GetDesktop() = 0;
};

class TmdlKQBaseActions : public TmdlBaseActions {
  Q_OBJECT
  // Texts that language packs may replace.
  Q_PROPERTY(QString NoDefaultLayout MEMBER NoDefaultLayout)
  Q_PROPERTY(QString ReplaceLayout MEMBER ReplaceLayout)
  Q_PROPERTY(QString DeleteLayout MEMBER DeleteLayout)

 public:
  explicit TmdlKQBaseActions(TComponent* owner = nullptr);
  ~TmdlKQBaseActions() override;

  // The defaults first, then the translation, which may replace them.
  void Localize() override;

  // The main window once the module is bound (its owner), else null.
  IKQModuleHost* BaseMainForm() const;
  // These need the main window: before irFormCreate they raise EAssertionFailed.
  TUlsoManager* UlsoManager() const;
  void FirmPositionsUpdate(TBasicAction* sender);
  // Appends `images` to the main window's image list, and moves every action of the module
  // whose image index is at least `firstIndex` to the same place among the appended images.
  void AddImagesToMainForm(const TImageList& images, int32_t firstIndex);

  // The default sheet of the module. `resName` names the layout document in the resource tree
  // (letter case ignored); empty, the class name without "Tmdl" and "_sheet_layout".
  // `moduleName` is the module's name in questions; empty, GetModuleName().
  //
  // Loads the document unless its sheet is there or the user deleted it. With `force` the
  // sheet is looked for whether deleted or not and, when found, activated and replaced only
  // when the user agrees; a missing document is then reported.
  void LoadDefaultLayoutSheet(const QString& resName, const QString& moduleName, bool force);
  // Loads the document again when its sheet is on the desktop, keeping the active sheet.
  void UpdateDefaultLayoutSheet(const QString& resName);
  // Deletes the document's sheet and its windows; unless `silent`, activated and only when
  // the user agrees.
  void DeleteDefaultLayoutSheet(const QString& resName, const QString& moduleName, bool silent);

  QString NoDefaultLayout;
  QString ReplaceLayout;
  QString DeleteLayout;

 protected:
  // The layout document in the resource tree; an empty document (no element) when the
  // resource is missing, cannot be read or holds no "Layout".
  TXmlDocument ReadDefaultLayout(const QString& resName) const;

 private:
  IKQModuleHost& NeedMainForm() const;
  IDefaultSheetDesktop& Desktop() const;
  QString DisplayName(const QString& moduleName) const;
  // The first sheet of the document that counts as found: one the user deleted (unless
  // `checkAll`; Layer null then), else one on a board, activated when `activate`.
  struct TFound {
    bool Found = false;
    TMDILayer* Layer = nullptr;
  };
  TFound FindSheet(const TXmlNode& layout, bool checkAll, bool activate) const;
};
