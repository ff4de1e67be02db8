#pragma once
// Broker references typed as "client code/reference": on markets whose broker references
// carry client codes, and with the profile option that allows it, the two parts are split
// before a transaction is sent and joined again for display.

#include <QString>

class TRvsParams;

// The longest client code and reference a transaction carries.
constexpr int kBrokerRefClientLength = 12;
constexpr int kBrokerRefLength = 20;

// Splits "BROKERREF" into "CLIENTCODE" and the reference, and "CPBROKERREF" into
// "CPCLIENTCODE" the same way. A leading "//" loses its first slash; a reference without a
// slash is only cut to its length; a client code already given keeps the whole text as the
// reference.
void SplitBrokerRefs(TRvsParams& params);

// The display text of a reference field: client + "/" + reference ("" when both are
// empty), padded with blanks or cut to `width` characters.
QString BrokerRefDisplay(const QString& client, const QString& reference, int width);
