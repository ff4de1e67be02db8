#pragma once
// TfrmTransElemActivationTime: the time at which an order becomes active, "ACTIVATIONTIME".
// Checking "Activate at" takes the next whole minute of the exchange's clock. The frame is
// enabled only outside amendments and on boards whose first order-method word has bit 26;
// a disabled frame unchecks its box (so nothing is sent).

#include "Repository/TransElem/zoTransElemTimeFrame.h"

class TfrmTransElemActivationTime : public TfrmTransElemTime {
  Q_OBJECT

 public:
  explicit TfrmTransElemActivationTime(TTransControl* parent = nullptr,
                                       const QString& name = QStringLiteral("frmActivationTime"));

  void UpdateControlsState() override;
  void InitializeControls() override;
  void BoardChanged(TRvsRecord* board) override;
};
