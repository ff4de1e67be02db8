#pragma once
// TfrmTransElemClientRef: the broker reference of an order or deal typed as two parts,
// the client and the reference, sent together as BROKERREF "client/reference". A shown
// BROKERREF is split at its first "/" (without one it is all client). An empty reference
// sends the client alone, an empty client "/reference", both empty no BROKERREF. OK waits
// while the whole is longer than the transaction's field.

#include "Core/TransDialogs/zoBaseTransElem.h"

class TTransEdit;

class TfrmTransElemClientRef : public TfrmBaseTransElem {
  Q_OBJECT

 public:
  explicit TfrmTransElemClientRef(TTransControl* parent = nullptr,
                                  const QString& name = QStringLiteral("frmClientRef"));

  QString ParamName = QStringLiteral("BROKERREF");
  // The field's length: client, "/" and reference together.
  int MaxLength = 20;
  TTransEdit* edClient() const { return fEdClient; }
  TTransEdit* edReference() const { return fEdReference; }

  // The two parts of a broker reference, and the reference of two parts.
  static void SplitBrokerRef(const QString& value, QString& client, QString& reference);
  static QString JoinBrokerRef(const QString& client, const QString& reference);

  void DisplayParams(TRvsParams* params) override;
  void GatherParams(TRvsParams* params) override;
  bool InputAccepted() override;
  void edClientChange();

 private:
  TTransEdit* fEdClient;
  TTransEdit* fEdReference;
};
