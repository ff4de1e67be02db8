#pragma once
// TfrmTransElemMatchRef: the match reference of a negotiated deal (MATCHREF), free text of at
// most the field's ten characters. Two deals of the same terms match only when their match
// references are equal. A dialog whose transaction has no MATCHREF gets a disabled edit and
// sends none.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransEdit;
class TTransLabel;

class TfrmTransElemMatchRef : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemMatchRef(TTransControl* parent = nullptr,
                                 const QString& name = QStringLiteral("frmMatchRef"));

  static constexpr int kMatchRefLength = 10;

  QString ParamName = QStringLiteral("MATCHREF");
  TTransLabel* MatchRef() const { return fMatchRef; }
  TTransEdit* edMatchRef() const { return fEdMatchRef; }
  bool Supported() const;

  void InitializeControls() override;
  void UpdateControlsState() override;
  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;

 private:
  TTransLabel* fMatchRef;
  TTransEdit* fEdMatchRef;
  bool fSupported = false;
};
