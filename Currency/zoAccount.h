#pragma once
// TDefaultAccount: the default trading account of a firm for a dialog of the currency market:
// the first TRDACC record of the firm with TYPE "D". While the store has none, the session is
// asked for the firm's trading accounts once, and the account is looked for again when they
// come; until then the account is not ready. Outside the currency market the account is
// ready at once and empty.

#include <QString>

#include <memory>

class TRvsRecord;
class TRvsTable;
class TTransElemJobSink;
class TdlgBaseKQ;

class TDefaultAccount {
 public:
  // The session's firm of the dialog; the dialog outlives the object.
  explicit TDefaultAccount(TdlgBaseKQ* dialog);
  ~TDefaultAccount();
  TDefaultAccount(const TDefaultAccount&) = delete;
  TDefaultAccount& operator=(const TDefaultAccount&) = delete;

  // TRDACCID of Row; empty without one.
  QString Account() const;
  bool IsReady() const { return fIsReady; }
  const QString& FirmID() const { return fFirmID; }
  // A new firm (empty: the session's) looks again; the same firm changes nothing.
  void SetFirmId(const QString& value);
  TRvsRecord* Row() const { return fRow; }

  void Refresh();

 private:
  void SelectDefault();
  bool CurrencyMarket() const;

  TdlgBaseKQ* fDialog;
  QString fFirmID;
  TRvsTable* fTable = nullptr;
  bool fIsReady = false;
  TRvsRecord* fRow = nullptr;
  // Receives the load of TRDACC; a load that finishes after this object went is dropped.
  std::unique_ptr<TTransElemJobSink> fSink;
};
