#pragma once
// Test fixture: runs the local exchange (the exchange-sim binary, tools/exchange-sim/) on
// ephemeral loopback ports for one test, and scripts its faults while it runs.
//
// Starting a server
//
//   tt_test::ExchangeSim sim;                 // demo configuration, one listener
//   std::string params = "HOST=127.0.0.1:" + std::to_string(sim.Port()) + "\n...";
//
// The constructor returns once the server listens; the destructor stops it (SIGTERM) and
// removes its temporary folder. Each listener is bound to port 0, so the system picks a
// free port: read it with Port(i) / Listeners(). `ExchangeSimOptions::listen` takes one
// entry per listener, "HOST:PORT" optionally followed by listener options:
//
//   up=N clients=N minreq=N msper=N access=N   figures of the balance reply (type 18)
//   name=TEXT guid=TEXT                        server name / GUID of this listener's logons
//   silent                                     accepts connections and never answers
//
// e.g. {"127.0.0.1:0 clients=40", "127.0.0.2:0 clients=3 name=EXSIM-2", "127.0.0.3:0 silent"}
// for discovery and failover tests (the whole 127/8 is loopback on Linux). A balance
// reply reports `clients` plus the sessions logged on at that listener.
//
// The demo configuration (tools/exchange-sim/data/demo.conf)
//
//   users (USERID / PASSWORD):  MU0001 / demo1  (firm MB0001, language E)
//                               MU0002 / demo2  (firm MB0002, language R)
//   old-mode logons (which carry no user) log on as MU0001
//   server name "EXSIM-1", session id 20261231, server version 0x60054, system kind 2
//   (a test system), system id 'C', structure versions up to 2, interface "IFCBroker_CUR"
//   external data "UPG64" (any data-set name): a gzip'd XML file
//   tables SECURITIES (4 securities on board CETS, among them USD000UTSTOM), BOARDS,
//   FIRMS, USERS, SYSTIME, ORDERS (6 resting orders), TRADES, EXT_ORDERBOOK; transactions
//   ORDER, WD_ORDER_BY_NUMBER, CHANGE_PASSWORD, CHANGE_LANGUAGE.
//
// The currency market of both engines (tools/exchange-sim/data/fx.conf; FxMarketOptions())
//
//   listener 0: the trading engine, interface "IFC_Trade56"; listener 1: the clearing
//   engine, interface "IFC_Trade56R"; one market behind both (server name "EXSIM-FX")
//   users:  MU0001 / demo1 (firm MB0001, accounts MB0001TA0001 and MB0001TA0002, client
//                           codes CLIENT01, CLIENT02)
//           MU0002 / demo2 (firm MB0002, account MB0002TA0001; the resting orders)
//           MU0003 / demo3 (firm MB0001, may not trade)
//           MU0004 / demo4 (firm MB0003, account MB0003TA0001)
//           MU0009 / demo9 (firm MB0009: the stream of other traders' orders, off until
//                           Stream() or "stream-rate N" turns it on)
//           MA0001 / admin1 (firm MB0001, role TECHADMIN: sets other users' passwords)
//           MU0005 / demo5 (firm MB0001, the password expires in 5 days)
//   boards CETS (ordinary orders), CNGD (negotiated deals), TRAN (transfers); on CETS
//   USD000UTSTOM, USD000000TOD, EUR_RUB__TOM, EUR_RUB__TOD, CNYRUB_TOM, EURUSD000TOM,
//   HKDRUB_TOM (suspended) and the swap USD000TODTOM; on CNGD USD000UTSTOM, EUR_RUB__TOM,
//   CNYRUB_TOM and the swap USD000TODTOM; on TRAN USD000UTSTOM; resting orders 1 to 8 of MU0002
//   (USD000UTSTOM asks 92.60 x 10, 92.65 x 20, bids 92.40 x 15, 92.35 x 25; EUR_RUB__TOM
//   100.20 / 100.00 x 5; CNYRUB_TOM 12.71 / 12.69 x 50). ORDERS, TRADES, NEGDEALS,
//   SECTRANSFERS, POSITIONS, TRDACC, BANKACC, CLIENTCODES and the clearing engine's
//   RISK_TRADES, RISK_BANKACC, RM_POSN and RM_HOLD show a session its firm's rows only.
//   tools/exchange-sim/README.md describes the transactions and their refusals.
//
// `ExchangeSimOptions::extraConfig` adds configuration lines after the base file, e.g.
// "user MU0009 secret firm=MB0001", "page-size 15000", "bzip2-min 1", "keepalive 2",
// "compress-old off", "extensions off", "session-id 7", "server-version 0x6004F",
// "structure-max 1" or "fault ..." (below). tools/exchange-sim/README.md lists them all.
//
// Wire choices the server makes where the protocol leaves them open
//
// - Protocol mode: told from the first packet of a connection (flags or a trip time in the
//   type word, a set-up or balance message, or a logon body with "LOGON"/"RELOGON" after
//   the client time is the new mode; anything else the old mode).
// - Balance probe: request type 18 with a 44-byte init block; reply type 18 (no flags, no
//   extensions) with 124 bytes, every word big-endian: TarvoKQUp, ClientNum,
//   MinRequestTime, MsPerClient, ServerVer, KQAccessTime (64-bit), CipherList (8 x 12
//   characters, zero-filled). The winner notice is type 18 with a 4-byte body (the
//   winner's IPv4 address); it gets no reply.
// - Server time, calendar form (logon and set-up replies): eight little-endian 16-bit
//   fields of local time: year, month, day of week (0 = Sunday), day, hour, minute,
//   second, millisecond. Extension type 1: 64-bit seconds then 64-bit microseconds since
//   1970 (UTC), both big-endian. Extension type 2: "LOKT" and 32-bit big-endian micros.
//   Every reply except the balance reply carries both extensions (flag 0x08000000).
// - Logon reply (type 0): server time, GUID, server name, logon text ("... (206)", NUL,
//   "FI=..;LN=..;UT=..;FT=..;UR=..;EXP=..;MS=..;IFC=.."), session id. The server time is
//   in the calendar form, except on a secured channel (a set-up step was confirmed: TLS,
//   GOST, or signing only) when the logon string's SYNCTIME is empty, 0, N or F: then in
//   the extension form. Refusals (253 wrong user or password,
//   249 client version) carry the bare text.
// - Compression: new-mode replies over 8 bytes are deflated on the connection's stream
//   (bzip2 from `bzip2-min` bytes on) once the client compresses (COMPRESSION above 0 in
//   the logon string, or a compressed request); old-mode replies over 128 bytes are
//   zlib-packed when that saves more than an eighth (`compress-old`).
// - Cookies (new mode) are at most 255 bytes. The refreshed cookies after the data of a
//   refresh reply: a 32-bit count, then per table its handle (32-bit) and the cookie as a
//   short string; only tables whose cookie changed are listed, and nothing follows the
//   data when none did.
// - Rows: [u8 FldCount][i32 RowLen][bytes]; FldCount 0 a full row, n > 0 a partial row
//   (n ascending 0-based output-field indexes, then those fields' texts: the changed fields
//   and always the key fields, by which the client finds the row). Rows of a table
//   go in the order they changed. A table cleared on every update (attribute 2: SYSTIME,
//   EXT_ORDERBOOK) gets all its rows whole whenever one changed, never in pages; an
//   emptied order book comes as a block with 0 rows.
// - Paging: with Complete 0 an open reply and every refresh stop after the row that
//   brings the reply to `page-size` bytes (32768 in the demo, at least 15000), so a reply
//   of 15000 bytes or more means more is pending.
// - Transactions: reply type 0 (done) or 254 (refused: the text starts "ERROR:" or, in
//   Russian, its Windows-1251 form); lines "text (nnn)", NUL, "NAME=VALUE;..." joined by
//   CR LF. A new-mode transaction that repeats the last sequence number of the same client
//   (user and CONNECTID of the logon string: a resend after a reconnect) gets the stored
//   answer and is not carried out again.
// - TLS (ExchangeSimOptions::tls): step 0 of the client goes as type 25 (init block, then
//   the ClientHello), step 1's output as type 15; each positive reply (254) is the
//   server's handshake bytes followed by the 16-byte calendar server time. Afterwards a
//   request with the encrypted flag is decrypted (after that inflated), and its reply is
//   deflated and then encrypted. Set-up steps with data on a server without TLS, and
//   failed handshakes, get type 253.
// - GOST (ExchangeSimOptions::gost; new protocol mode). Certificates travel in DER, an
//   encrypted body is a CMS enveloped message (AES-256-CBC content key) for the other
//   side's certificate, a signed body an attached CMS signed message over the body's bytes
//   (the form the stand-in provider of tests/support/validata-standin/ produces).
//   * Certificate exchange: type 25 whose init block names the encrypt provider
//     "Validata.FrameEncrypt", followed by the client's certificate. The server checks it
//     against its trusted CAs (the generated CA and every `gost-ca`) at the current time
//     and answers 254 with its own certificate followed by the 16-byte calendar server
//     time. An unreadable or untrusted certificate gets 253 "ERROR: The secure channel
//     cannot be established (903)"; a type 15 afterwards gets 253 too.
//   * A request with the encrypted flag is decrypted with the server's key, then
//     inflated; the reply to it is encrypted to the client's certificate of the exchange.
//     A body the server's key does not open ends the connection (as with TLS).
//   * A request with the signed flag (0x40000000) is, after decryption and
//     decompression, an attached signed message; its content is the request. The signer's
//     certificate comes from the message (the first signature of a connection carries it)
//     or from those the connection has seen (the exchange's, earlier signers), and must
//     chain to a trusted CA. A signature that fails, or any signed request on a server
//     without the GOST mode, gets 253 "ERROR: The signature of the request is not valid
//     (913)" (bare text for logon and set-up requests, DataLen and text otherwise), unsigned.
//     A session whose set-up names the signing provider "Validata.Signing" signs: an
//     unsigned logon or transaction gets the same refusal. Each signature that verifies
//     is logged as "signed request TYPE verified".
//   * The reply to a signed request is signed: its whole body, extensions included,
//     becomes the content of an attached signed message that carries the server's
//     certificate; then it is compressed and encrypted as usual, and UncLen is the length
//     of the signed message. The client decrypts, decompresses, verifies, and then reads
//     the extensions from the content.
//   * A client that signs without encrypting sends its set-up as type 25 with no step data
//     (confirmed with the time alone); one that signs inside a TLS channel runs the TLS
//     set-up and signs its requests the same way (signed first, encrypted by TLS last). A confirmed
//     set-up step counts as a secured channel for the logon reply's time form (above).
//   * The balance reply lists the cipher "Validata" (with TLS also on: "OpenSSL" first).
//
// Faults
//
// Fault("TYPE CALL ACTION [ARG] [TEXT]") arms a fault for requests of message type TYPE:
// CALL is N (the N-th such request counted from now, on any connection), N+ (the N-th
// and every later one) or * (every one). Actions:
//
//   bad-type            the reply header says type 256
//   bad-length          the reply header says length 0x7D000001; then the server closes
//   datalen-overflow    the reply's DataLen is 1000 bytes larger than the body holds
//   bad-extensions      an extension trailer whose count exceeds the body
//   reply N [TEXT]      a reply of type N with TEXT instead of carrying out the request
//                       (e.g. "6 1 reply 252 ERROR: closed"; 244, 245, 248..253 ...)
//   drop-before         the connection closes instead of the reply (nothing carried out)
//   drop-after          the request is carried out and answered, then the server closes
//   new-session         (on type 1) the logon reply carries session id + 1
//   new-guid            (on type 1) the logon reply carries another server GUID
//   delay MS            the request waits MS milliseconds, then is carried out and answered
//   silent              the request is not carried out and gets no reply; the connection
//                       stays open
//   keepalive N         N header-only packets of type 247 before the reply
//   tamper-signed       (GOST) the reply is signed, then one byte of its signed content is
//                       changed: the message still reads, its signature no longer matches
//                       (a reply that is not signed is sent unchanged)
//   unc-len N           the reply header's UncLen says N; the body goes packed whatever its
//                       size (zlib in the old mode, on the connection's stream in the new)
//   need-dictionary     (old mode) the body is zlib-packed against a preset dictionary the
//                       client does not have (header 78 BB)
//
// Fault() throws when the server rejects the line. ClearFaults() disarms all of them.
// Faults can also be put in the configuration ("fault 16 1 reply 251 ERROR: text").

#include <cstdint>
#include <string>
#include <vector>

namespace tt_test {

struct ExchangeSimOptions {
  // The base configuration; empty: the demo configuration of the local exchange.
  std::string config;
  // Further configuration lines (users, options, faults), applied after it.
  std::vector<std::string> extraConfig;
  // Listeners given on the command line, replacing those of the configuration; each entry
  // "HOST:PORT [options]" as described above. Leave it empty to use the configuration's own.
  std::vector<std::string> listen = {"127.0.0.1:0"};
  // TLS inside the channel set-up, with a CA and a server certificate generated for this
  // run (CaCertPath()). The balance reply then lists the cipher "OpenSSL".
  bool tls = false;
  // The GOST channel, with a CA, a server and a client certificate generated for this run
  // (Gost*Path(), GostClientStore()). The server trusts that CA for client certificates;
  // more CAs come with "gost-ca FILE" lines in extraConfig. A server certificate of the
  // test's own: "gost-cert FILE" and "gost-key FILE" lines (PEM) instead of this flag, with
  // at least one "gost-ca".
  bool gost = false;
};

class ExchangeSim {
 public:
  explicit ExchangeSim(const ExchangeSimOptions& options = {});
  ~ExchangeSim();
  ExchangeSim(const ExchangeSim&) = delete;
  ExchangeSim& operator=(const ExchangeSim&) = delete;

  struct Listener {
    std::string host;
    uint16_t port = 0;
  };
  const std::vector<Listener>& Listeners() const { return fListeners; }
  uint16_t Port(size_t index = 0) const { return fListeners.at(index).port; }

  // Adds a fault: "TYPE CALL ACTION [ARG] [TEXT]", e.g. "6 1 drop-before" or
  // "1 2 reply 252 ERROR: closed"; calls count from the moment it is added.
  void Fault(const std::string& spec);
  void ClearFaults();
  // The stream of other traders' orders at `ordersPerSecond` (0 stops it); the base
  // configuration must name a stream user (fx.conf does).
  void Stream(double ordersPerSecond);

  // Stops the server with SIGTERM; returns its exit status (0 on a clean stop).
  int Stop();
  // The server's log: one line per connection event, request and reply.
  const std::string& LogPath() const { return fLogPath; }
  // With options.tls: the PEM file of the CA that signed the server's certificate (the
  // certificate names localhost, 127.0.0.1, 127.0.0.2 and 127.0.0.3). Empty without TLS.
  const std::string& CaCertPath() const { return fCaPath; }
  // With options.tls: the PEM file of the server's own certificate (subject
  // "C=RU, O=TEST Local exchange, CN=localhost"). Empty without TLS.
  const std::string& ServerCertPath() const { return fServerCertPath; }
  // With options.gost: PEM files of the generated CA (subject "C=RU, O=TEST Exchange
  // simulator, CN=Exchange simulator GOST CA"), of the server's certificate ("C=RU, O=TEST
  // Local exchange, CN=EXSIM GOST server"), and of a client certificate with its key
  // ("C=RU, O=TEST Broker MB0001, CN=MU0001"), all EC P-256 with key usage digital
  // signature and key agreement, valid from a day ago for 30 days. Empty without GOST.
  const std::string& GostCaCertPath() const { return fGostCaPath; }
  const std::string& GostServerCertPath() const { return fGostServerCertPath; }
  const std::string& GostClientCertPath() const { return fGostClientCertPath; }
  const std::string& GostClientKeyPath() const { return fGostClientKeyPath; }
  // With options.gost: a key-store folder in the stand-in provider's layout for the client
  // certificate ("local.pse": the certificate followed by its key, no PIN; "local.gdbm":
  // the CA), to be given as the client's "Signing.BasePath" / "Encrypt.BasePath".
  const std::string& GostClientStore() const { return fGostClientStore; }
  // The folder of the local exchange's data files.
  static std::string DataDir();

 private:
  std::string Command(const std::string& line);
  std::string ReadLine(int timeoutMs);
  void Cleanup();
  void WriteGostClientStore();

  int fPid = -1;
  int fToServer = -1, fFromServer = -1;
  std::string fDir, fLogPath, fBuffered, fCaPath, fServerCertPath;
  std::string fGostCaPath, fGostServerCertPath, fGostClientCertPath, fGostClientKeyPath,
      fGostClientStore;
  std::vector<Listener> fListeners;
};

// The options that start the currency market of both engines (fx.conf): listener 0 the
// trading engine, listener 1 the clearing engine.
inline ExchangeSimOptions FxMarketOptions() {
  ExchangeSimOptions options;
  options.config = ExchangeSim::DataDir() + "/fx.conf";
  options.listen = {"127.0.0.1:0", "127.0.0.1:0 engine=clearing"};
  return options;
}

} // namespace tt_test
