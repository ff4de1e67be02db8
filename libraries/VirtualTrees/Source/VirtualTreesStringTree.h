#pragma once
// The virtual tree with cell texts (asked for through OnGetText, handed over through OnNewText,
// measured by the tree grid) and the base of the editors that plug into the tree.

#include "libraries/VirtualTrees/Source/VirtualTrees.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class TCustomVirtualStringTree : public TBaseVirtualTree {
 public:
  TCustomVirtualStringTree();

  std::function<void(TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVTTextType, QString&)>
      OnGetText;
  std::function<void(TBaseVirtualTree*, PVirtualNode, TColumnIndex, const QString&)> OnNewText;
  // Kept for the presentation; the model paints nothing and never calls it.
  std::function<void(TBaseVirtualTree*, PVirtualNode, TColumnIndex, TVTTextType)> OnPaintText;

  const QString& DefaultText() const { return fDefaultText; }
  void SetDefaultText(const QString& value) { fDefaultText = value; }
  TCustomStringTreeOptions& TreeOptions() const {
    return static_cast<TCustomStringTreeOptions&>(*fOptions);
  }

  QString GetText(PVirtualNode node, TColumnIndex column);
  void SetText(PVirtualNode node, TColumnIndex column, const QString& value);

  void InvalidateNode(PVirtualNode node) override;
  bool IsCellEmpty(PVirtualNode node, TColumnIndex column) override;
  int MeasureNodeWidth(PVirtualNode node, TColumnIndex column) override;
  void MainColumnMoved() override;

 protected:
  virtual int MeasureTextWidth(PVirtualNode node, TColumnIndex column, const QString& text);
  virtual void AskText(PVirtualNode node, TColumnIndex column, TVTTextType textType, QString& text);
  virtual void FireNewText(PVirtualNode node, TColumnIndex column, const QString& text);
  // Asks the tree grid: the model has no canvas.
  virtual int TextPixelWidth(PVirtualNode node, TColumnIndex column, const QString& text);
  std::shared_ptr<IVTEditLink> ObtainEditLink(PVirtualNode node, TColumnIndex column) override;

 private:
  uint32_t& CachedWidth(PVirtualNode node) const;

  QString fDefaultText;
  uint32_t fInternalDataOffset = 0; // of the cached main-column text width, 0 = not measured
};

class TVirtualStringTree : public TCustomVirtualStringTree {
 public:
  TVirtualStringTree();
  TStringTreeOptions& TreeOptions() const { return static_cast<TStringTreeOptions&>(*fOptions); }
};

// The edit control an editor drives; the tree grid supplies one.
class IEditControl {
 public:
  virtual ~IEditControl() = default;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SelectAll() = 0;
  virtual void SetFocus() = 0;
  virtual QRectF Bounds() const = 0;
  virtual void SetBounds(const QRectF& bounds) = 0;
};

// An editor for one edit: after EndEdit or CancelEdit it answers False to both.
class TBaseStringEditLink : public IVTEditLink {
 public:
  bool BeginEdit() override;
  bool CancelEdit() override;
  bool EndEdit() override;
  bool PrepareEdit(TBaseVirtualTree& tree, PVirtualNode node, TColumnIndex column) override;
  TRect GetBounds() override;
  void SetBounds(TRect r) override;

  const std::shared_ptr<IEditControl>& Edit() const { return fEdit; }
  void SetEdit(std::shared_ptr<IEditControl> value) { fEdit = std::move(value); }
  TCustomVirtualStringTree* Tree() const { return fTree; }
  PVirtualNode Node() const { return fNode; }
  TColumnIndex Column() const { return fColumn; }
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value) { fAlignment = value; }

 protected:
  virtual void ShowEditor();
  virtual void HideEditor();

 private:
  std::shared_ptr<IEditControl> fEdit;
  TCustomVirtualStringTree* fTree = nullptr;
  PVirtualNode fNode = nullptr;
  TColumnIndex fColumn = kNoColumn;
  TAlignment fAlignment = taLeftJustify;
  TRect fTextBounds;
  bool fStopping = false;
};
