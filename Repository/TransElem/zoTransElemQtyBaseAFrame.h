#pragma once
// TfrmTransElemQtyBaseA: the quantity frame with a two-line note under the edit: the lot
// size, and what the entered lots amount to in securities or money ("Lot size: 1 000" /
// "Secs: 5 000"). Without a readable quantity only the first line shows.

#include "Repository/TransElem/zoTransElemQtyBaseFrame.h"

#include <array>

class TfrmTransElemQtyBaseA : public TfrmTransElemQtyBase {
  Q_OBJECT

 public:
  explicit TfrmTransElemQtyBaseA(TTransControl* parent = nullptr,
                                 const QString& name = QStringLiteral("frmQty"));

  TTransLabel* LotSize() const { return fLotSize; }
  // The captions of the amount: in securities, in money, of the face value.
  QString SecsCaption = QStringLiteral("Secs");
  QString MoneyCaption = QStringLiteral("Value");
  QString FaceCaption = QStringLiteral("face value");
  bool ShowFaceValue = false;
  // A fixed text in place of the computed note.
  void SetLotSizeHint(const QString& value);
  // The note's hint: the full text when the shown one differs.
  const QString& LotSizeToolTip() const { return fLotSizeToolTip; }

  void InitializeColors() override;
  void InitializeControls() override;
  void FrameChanged(TfrmBaseTransaction* sender, TTransControl* control) override;
  void SecurityChanged(TRvsRecord* security, uint32_t orderMethods) override;
  virtual void UpdateLotInfo(TRvsRecord* security);
  // The unit text of the quantity (the edition's frames name one; empty here).
  virtual QString AssetUnits(TRvsRecord* security) const;
  QString GetAssetUnits(TRvsRecord* security) const { return AssetUnits(security); }

 protected:
  TTransLabel* fLotSize;
  QString fLotSizePrompt;
  QString fLotSizeHint;
  QString fLotSizeToolTip;
};
