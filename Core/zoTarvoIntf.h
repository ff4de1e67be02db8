#pragma once
// What the connection core needs of the session layer, declared here and implemented there:
// one table or transaction of a connection's interface model.

#include <QByteArray>
#include <QString>

class TRvsParams;

enum TTarvoTransactionType : uint8_t { ttSingleReply, ttMultiReply };

// A table or transaction of the interface model. Jobs read it on the GUI thread only, when
// they are created; the worker sees the copies the job takes.
class ITarvoMessage {
 public:
  virtual ~ITarvoMessage() = default;

  virtual QString Caption() const = 0;
  // Flags: the table's rows change after the first load; the table waits for its complete
  // contents through follow-up refreshes.
  virtual bool Updateable() const = 0;
  virtual bool CompleteWait() const = 0;
  virtual TTarvoTransactionType TransactionType() const = 0;
  virtual bool Storable() const = 0;
  virtual int SystemIndex() const = 0;
  // The name sent to the library: the interface name, or the message's own name.
  virtual QString IfaceName() const = 0;
  // The message belongs to the trading engine (not to a clearing or auxiliary system).
  virtual bool IsTeTable() const = 0;
  // The fixed-width 8-bit parameter string of a table load, from `params`.
  virtual QByteArray BuildParamString(const TRvsParams* params, bool infoRequest) const = 0;
};
