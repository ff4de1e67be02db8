// The TLS provider driven step by step as the engine drives it, against the local exchange's
// own TLS server (written apart from the library) and the certificates it generates.

#include "jxtsrl/Cipher.Provider.OpenSsl.h"
#include "jxtsrl/SslEngine.h"

#include "tests/support/TempFolder.h"
#include "tools/exchange-sim/SimTls.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/tls1.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace jxtsrl;

namespace {

// One run's certificates: a CA and a server certificate for localhost and 127.0.0.1-3.
struct TCerts {
  // The folder member is built before this body runs, so the files have a place to go. Each object
  // generates its own authority, which is how a test gets a second, untrusted CA.
  TCerts() { exsim::GenerateTestCertificates(dir.Path()); }
  std::string Ca() const { return dir.File("ca.pem"); }
  std::string Cert() const { return dir.File("server.pem"); }
  std::string Key() const { return dir.File("server.key"); }
  tt_test::TempFolder dir{"tt-tls"};
};

// The bytes are copied out before the provider that filled the buffer frees it, which leaves the
// variable ready for the next step.
std::string Take(IEncryptProvider& provider, TJxtBuffer& buffer) {
  std::string bytes(buffer.View());
  provider.FreeBuffer(buffer);
  return bytes;
}

// The set-up as the engine runs it: step 0 in the first message, each reply to the next step.
void Handshake(TOpenSslSessionEncryptProvider& client, exsim::TlsSession& server) {
  // A failed ASSERT leaves just this helper, not the calling test, so callers check
  // ConnectionEstablished themselves.
  ASSERT_EQ(client.ClientStepCount(), 3);
  TJxtBuffer out;
  // With TLS 1.2, step 0 yields the ClientHello, step 1 turns the server's certificate flight into
  // the client's key exchange and Finished, and step 2 takes in the server's Finished.
  client.ClientStep(0, TJxtBuffer::CreateEmpty(), out);
  const std::string reply1 = server.Handshake(Take(client, out));
  client.ClientStep(1, TJxtBuffer::CreateFrom(reply1), out);
  const std::string reply2 = server.Handshake(Take(client, out));
  client.ClientStep(2, TJxtBuffer::CreateFrom(reply2), out);
  // The last step has nothing to send, so there is no buffer to hand back.
  EXPECT_TRUE(out.IsEmpty());
}

std::string Encrypted(IEncryptProvider& provider, const std::string& plain) {
  TJxtBuffer out;
  provider.Encrypt(TJxtBuffer::CreateFrom(plain), out);
  return Take(provider, out);
}

std::string Decrypted(IEncryptProvider& provider, const std::string& records) {
  TJxtBuffer out;
  provider.Decrypt(TJxtBuffer::CreateFrom(records), out);
  return Take(provider, out);
}

// The error a call raises, with the details the factory gives the engine.
template <class F> std::string Failure(F&& action, std::string* details = nullptr) {
  try {
    action();
  } catch (const std::exception& e) {
    std::string msg, info;
    // The caller's string stays as it was when the provider does not recognise the exception.
    if (details && TOpenSslSessionEncryptProvider::HandleError(e, msg, info))
      *details = info;
    return e.what();
  }
  return "no error";
}

double FirstOfThisMonth(int monthsLater) {
  using namespace std::chrono;
  const year_month_day today{floor<days>(system_clock::now())};
  // Counting from day 1 keeps the result a real date in any month, and months carry into the year:
  // 15 November 2024 with 12 gives 1 November 2025.
  const year_month_day day = (today.year() / today.month() / 1) + months(monthsLater);
  return UnixToDateTime(duration_cast<seconds>(sys_days(day).time_since_epoch()).count());
}

} // namespace

TEST(TlsChannel, HandshakeAndTransactionRoundTrip) {
  TCerts certs;
  exsim::TlsContext context(certs.Cert(), certs.Key());
  exsim::TlsSession server(context);
  TOpenSslSessionEncryptProvider client("", "");
  client.SetCAFile(certs.Ca());
  client.SetPeerHost("localhost");
  client.CreateConnection(true);
  EXPECT_EQ(client.Algorithm(), "TLSv1.2");
  EXPECT_FALSE(client.ConnectionEstablished());
  Handshake(client, server);
  ASSERT_TRUE(client.ConnectionEstablished());
  EXPECT_TRUE(server.Established());
  // The earlier TLSv1.2 was reported before anything had been negotiated; from here the name must
  // match what the server sees.
  EXPECT_EQ(client.Algorithm(), server.Version());
  EXPECT_EQ(client.Session()->CipherName(), server.Cipher());

  const std::string order = "ORDER BUY USD000UTSTOM 100 @ 92.5";
  const std::string records = Encrypted(client, order);
  // A provider that passed the text through unchanged would still satisfy the round trip below, so
  // the record itself is searched for the instrument name.
  EXPECT_EQ(records.find("USD000UTSTOM"), std::string::npos);
  EXPECT_EQ(server.Decrypt(records), order);
  // A TLS record carries at most 16384 bytes of plaintext, so these 70004 bytes need at least
  // five. The ending shows that the last one was joined on as well.
  const std::string reply = std::string(70000, 'R') + "done"; // more than one record
  EXPECT_EQ(Decrypted(client, server.Encrypt(reply)), reply);
  // Later bodies keep working on the same session.
  EXPECT_EQ(server.Decrypt(Encrypted(client, "second")), "second");
  // An empty body produces no record at all, not a record with nothing in it.
  EXPECT_TRUE(Encrypted(client, "").empty());

  // Reconnection: the provider starts over on a new session.
  client.DropConnection();
  EXPECT_FALSE(client.ConnectionEstablished());
  // The new client session needs a new server session too, since the first one's keys cannot open
  // its records.
  exsim::TlsSession second(context);
  client.CreateConnection(true);
  Handshake(client, second);
  EXPECT_EQ(second.Decrypt(Encrypted(client, order)), order);

  // A reply changed on the way is refused, never delivered.
  std::string changed = second.Encrypt("FILLED 100");
  // Flips one bit near the end of the record, in the protected part and well past the five-byte
  // header, so it is the integrity check that must fail and not the framing.
  changed[changed.size() - 3] ^= 0x20;
  EXPECT_THROW(Decrypted(client, changed), EOpenSslSessionError);
}

TEST(TlsChannel, ServerCertificateIsCheckedAndFailsClosed) {
  TCerts certs;
  TCerts other; // another authority, and a server certificate the client does not trust
  struct Case {
    const char* name;
    std::string caFile; // empty: the system's trust store
    std::string host;
    const char* error; // part of the expected message, "" for success
  };
  const Case cases[] = {
      {"right CA, host name", certs.Ca(), "localhost", ""},
      {"right CA, host case ignored", certs.Ca(), "LocalHost", ""},
      {"right CA, address in the certificate", certs.Ca(), "127.0.0.2", ""},
      {"wrong CA", other.Ca(), "localhost", "unable to get local issuer certificate"},
      {"system store does not know the test CA", "", "localhost", "local issuer"},
      {"host mismatch", certs.Ca(), "exchange.example", "hostname mismatch"},
      {"address mismatch", certs.Ca(), "127.0.0.9", "IP address mismatch"},
      {"no host to check", certs.Ca(), "", "No server host name"},
      {"unreadable CA file", certs.dir.File("missing.pem"), "localhost", "CA file"},
  };
  exsim::TlsContext context(certs.Cert(), certs.Key());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The context is shared because the server's certificate is the same in all rows; the session
    // is new for each, as a broken handshake cannot be resumed.
    exsim::TlsSession server(context);
    TOpenSslSessionEncryptProvider client("", "");
    client.SetCAFile(c.caFile);
    client.SetPeerHost(c.host);
    std::string details;
    // Both calls are wrapped because a refusal can come at different moments: a wrong certificate
    // cannot be noticed before the server has sent it, while bad settings can fail earlier.
    const std::string error = Failure(
        [&] {
          client.CreateConnection(true);
          Handshake(client, server);
        },
        &details);
    if (*c.error == 0) {
      EXPECT_EQ(error, "no error");
      EXPECT_TRUE(client.ConnectionEstablished());
      continue;
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_FALSE(client.ConnectionEstablished());
    // The details carry the exception's class name in brackets; matching its beginning accepts any
    // class that starts this way.
    EXPECT_NE(details.find(" [EOpenSsl"), std::string::npos) << details;
    // Nothing can be sent on a refused channel.
    EXPECT_THROW(Encrypted(client, "secret"), EInvalidOperation);
  }
}

TEST(TlsChannel, CertificateInformationForBothEnds) {
  TCerts certs;
  exsim::TlsContext context(certs.Cert(), certs.Key());
  exsim::TlsSession server(context);
  TOpenSslSessionEncryptProvider client("", "");
  client.SetCAFile(certs.Ca());
  client.SetPeerHost("127.0.0.1");
  client.CreateConnection(true);
  Handshake(client, server);
  // Taken from the server's side, so the descriptions below are compared with what the other end
  // negotiated.
  const std::string suite = server.Cipher();

  TConnCertInfo peer;
  client.GetPeerCert(peer);
  ASSERT_TRUE(peer.Initialized);
  EXPECT_EQ(peer.CertType, cctOpenSSL);
  EXPECT_EQ(peer.Owner.Subject, "C=RU, O=TEST Local exchange, CN=localhost");
  EXPECT_EQ(peer.Owner.OrganizationName, "TEST Local exchange");
  EXPECT_EQ(peer.Owner.SurName, "localhost");
  EXPECT_EQ(peer.Owner.Description, "TEST UlsoBridge Server (TLSv1.2: " + suite + ")");
  EXPECT_EQ(peer.Issuer.SurName, "Exchange simulator test CA");
  EXPECT_TRUE(peer.Issuer.Description.empty());
  EXPECT_EQ(peer.CertID, "serial: \"02\"");
  EXPECT_EQ(peer.Algorithm, "TLSv1.2");
  EXPECT_EQ(peer.CertExpired, 0);
  EXPECT_LT(peer.ValidFrom, peer.ValidTo);
  // Dates are counted in days, so the certificate runs for 30 days and one hour, about 30.0417.
  // The tolerance is under a tenth of a second, so an error of one second would fail.
  EXPECT_NEAR(peer.ValidTo - peer.ValidFrom, 30 + 1.0 / 24, 1e-6);
  EXPECT_GT(peer.CertEncoded.len, 100u);
  EXPECT_EQ(uint8_t(peer.CertEncoded.buf[0]), 0x30); // DER sequence

  // A record already filled is left alone.
  TConnCertInfo filled;
  // This flag alone marks the record as filled; both getters must return without touching the
  // other fields.
  filled.Initialized = true;
  filled.Owner.SurName = "kept";
  client.GetPeerCert(filled);
  client.GetSelfCert(filled);
  EXPECT_EQ(filled.Owner.SurName, "kept");
  EXPECT_TRUE(filled.CertEncoded.IsEmpty());

  // The client has no certificate of its own: the anonymous description.
  TConnCertInfo self;
  client.GetSelfCert(self);
  ASSERT_TRUE(self.Initialized);
  EXPECT_EQ(self.Owner.SurName, "OpenSSL Client");
  EXPECT_EQ(self.Owner.Subject, "C=RU, ST=RU, L=Olvask, CN=OpenSSL Client");
  EXPECT_EQ(self.Owner.Description,
            "Anonymous OpenSSL client certificate (TLSv1.2: " + suite + ")");
  EXPECT_EQ(self.Issuer.OrganizationName, "Vorn");
  EXPECT_EQ(self.CertID, "serial:<none>");
  // The validity runs for twelve months from the first of the current month. These are whole days,
  // which a double holds exactly, so plain equality works.
  EXPECT_EQ(self.ValidFrom, FirstOfThisMonth(0));
  EXPECT_EQ(self.ValidTo, FirstOfThisMonth(12));
  EXPECT_TRUE(self.CertEncoded.IsEmpty());
  // The description above is for display; Subject still reports that the client has no
  // certificate. A provider with one returns its real subject, as the server does in the
  // provider-to-provider test.
  EXPECT_TRUE(client.Subject().empty());
}

TEST(TlsChannel, StepsOutOfOrderRaise) {
  TCerts certs;
  TOpenSslSessionEncryptProvider client("", "");
  client.SetCAFile(certs.Ca());
  client.SetPeerHost("localhost");
  TJxtBuffer out;
  // No connection has been created yet, so even the first step is refused.
  EXPECT_EQ(Failure([&] { client.ClientStep(0, {}, out); }),
            "Invalid handshake sequence: client step #0 is not expected");
  client.CreateConnection(true);
  // A client has steps 0 to 2, which makes 3 the first number out of range.
  EXPECT_EQ(Failure([&] { client.ClientStep(3, {}, out); }),
            "Invalid handshake sequence: client step #3 is not expected");
  // CreateConnection(true) fixed the role as client, so a server step is refused whatever its
  // number.
  EXPECT_EQ(Failure([&] { client.ServerStep(0, {}, out); }),
            "Invalid handshake sequence: client step expected, not server");
  // The server has not answered: step 2 cannot end the handshake.
  client.ClientStep(0, {}, out);
  EXPECT_FALSE(out.IsEmpty());
  client.FreeBuffer(out);
  EXPECT_NE(Failure([&] { client.ClientStep(2, {}, out); }).find("not completed"),
            std::string::npos);
  EXPECT_FALSE(client.ConnectionEstablished());

  TOpenSslSessionEncryptProvider server(certs.Cert(), certs.Key());
  // Passing false selects the server role, which has just steps 0 and 1; that is why step 2 is
  // refused below.
  server.CreateConnection(false);
  EXPECT_EQ(Failure([&] { server.ClientStep(0, {}, out); }),
            "Invalid handshake sequence: server step expected, not client");
  EXPECT_EQ(Failure([&] { server.ServerStep(2, {}, out); }),
            "Invalid handshake sequence: server step #2 is not expected");
}

TEST(TlsChannel, ProviderAsServerAgainstProviderAsClient) {
  TCerts certs;
  TOpenSslSessionEncryptProvider server(certs.Cert(), certs.Key());
  TOpenSslSessionEncryptProvider client("", "");
  client.SetCAFile(certs.Ca());
  client.SetPeerHost("localhost");
  server.CreateConnection(false);
  client.CreateConnection(true);
  ASSERT_EQ(server.ServerStepCount(), 2);
  // The two buffers alternate: each is filled by one provider, read by the other, and then freed
  // by the one that filled it before being reused. The client's last step writes nothing, so c
  // needs no final free.
  TJxtBuffer c, s;
  client.ClientStep(0, {}, c);
  server.ServerStep(0, c, s);
  client.FreeBuffer(c);
  client.ClientStep(1, s, c);
  server.FreeBuffer(s);
  server.ServerStep(1, c, s);
  client.FreeBuffer(c);
  client.ClientStep(2, s, c);
  server.FreeBuffer(s);
  ASSERT_TRUE(server.ConnectionEstablished());
  ASSERT_TRUE(client.ConnectionEstablished());
  EXPECT_EQ(Decrypted(server, Encrypted(client, "ping")), "ping");
  EXPECT_EQ(Decrypted(client, Encrypted(server, "pong")), "pong");
  EXPECT_EQ(server.Subject(), "C=RU, O=TEST Local exchange, CN=localhost");

  // TakeBuffer hands the provider's own output to the caller.
  TJxtBuffer mine, theirs;
  client.Encrypt(TJxtBuffer::CreateFrom(std::string_view("x")), mine);
  // The address is noted first to show that TakeBuffer hands over the memory itself and makes no
  // copy.
  char* const bytes = mine.buf;
  client.TakeBuffer(mine, theirs);
  EXPECT_TRUE(mine.IsEmpty());
  EXPECT_EQ(theirs.buf, bytes);
  EXPECT_EQ(Decrypted(server, std::string(theirs.View())), "x");
  // After the hand-over the memory belongs to the caller, who frees it directly and not through
  // the provider.
  theirs.Free();
}

TEST(TlsChannel, TlsOnePointThreeWhereTheServerOffersIt) {
  TCerts certs;
  // A TLS 1.3 server: the session engine in server mode.
  TSslSession server(true);
  std::string toClient, plain;
  // The comma expression appends the bytes and then returns n, which tells the session that all of
  // them were taken.
  server.OnDeliver = [&](const char* b, uint32_t n) { return toClient.append(b, n), n; };
  server.OnConsume = [&](const char* b, uint32_t n) { return plain.append(b, n), n; };
  server.ServerOptions().CertFile = certs.Cert();
  server.ServerOptions().KeyFile = certs.Key();
  server.ServerOptions().MaxVersion = TLS1_3_VERSION;
  server.Accept();
  auto serve = [&](const std::string& in) {
    // Emptied first, so the result holds just what this input made the server send.
    toClient.clear();
    server.Feed(in.data(), uint32_t(in.size()));
    return toClient;
  };

  TOpenSslSessionEncryptProvider client("", "");
  client.SetCAFile(certs.Ca());
  client.SetPeerHost("localhost");
  client.CreateConnection(true);
  TJxtBuffer out;
  client.ClientStep(0, {}, out);
  const std::string reply1 = serve(Take(client, out));
  client.ClientStep(1, TJxtBuffer::CreateFrom(reply1), out);
  const std::string reply2 = serve(Take(client, out)); // the session tickets
  // A TLS 1.3 client has finished its handshake by step 1, but the engine still runs three steps;
  // the last one absorbs the tickets.
  client.ClientStep(2, TJxtBuffer::CreateFrom(reply2), out);
  ASSERT_TRUE(client.ConnectionEstablished());
  EXPECT_EQ(client.Algorithm(), "TLSv1.3");
  EXPECT_EQ(server.Algorithm(), "TLSv1.3");
  serve(Encrypted(client, "hello 1.3"));
  EXPECT_EQ(plain, "hello 1.3");
}

TEST(SslSession, FeedAndSendNeedAStartedSession) {
  TSslSession session(true);
  EXPECT_EQ(session.Algorithm(), "unknown");
  session.Feed(nullptr, 0); // nothing for 0 bytes, even before the start
  EXPECT_EQ(Failure([&] { session.Feed("x", 1); }), "SSL session not started");
  EXPECT_EQ(Failure([&] { session.Send("x", 1); }), "SSL session not started");
  // With peer checking off, the session can start without a CA file or a host name.
  session.ClientOptions().VerifyPeer = false;
  session.ClientOptions().MaxVersion = TLS1_2_VERSION;
  session.Connect();
  // Nothing has come from a server yet: the version already has a name, but no cipher has been
  // chosen.
  EXPECT_EQ(session.Algorithm(), "TLSv1.2");
  EXPECT_TRUE(session.CipherName().empty());
  EXPECT_EQ(Failure([&] { session.Accept(); }), "SSL session already started");
  // Garbage from the peer is a session error, not a hang.
  std::string garbage(64, '\x17');
  // Read as a record header, these bytes give a major version of 23 where TLS uses 3, so the
  // session can fail at once and need not wait for more data.
  EXPECT_THROW(session.Feed(garbage.data(), uint32_t(garbage.size())), EOpenSslSessionError);
}

TEST(SslSession, ShutdownSendsTheCloseToThePeer) {
  TCerts certs;
  TSslSession server(false), client(false);
  std::string toServer, toClient, plain;
  client.OnDeliver = [&](const char* b, uint32_t n) { return toServer.append(b, n), n; };
  server.OnDeliver = [&](const char* b, uint32_t n) { return toClient.append(b, n), n; };
  server.OnConsume = [&](const char* b, uint32_t n) { return plain.append(b, n), n; };
  server.ServerOptions().CertFile = certs.Cert();
  server.ServerOptions().KeyFile = certs.Key();
  client.ClientOptions().CAFile = certs.Ca();
  client.ClientOptions().HostName = "localhost";
  server.Accept();
  client.Connect();
  // Data queued before the handshake ends goes out once it has.
  client.Send("early", 5);
  // The limit of four rounds makes a handshake that gets stuck end in failed checks instead of an
  // endless loop.
  for (int flight = 0; flight < 4 && !(client.HandshakeFinished() && server.HandshakeFinished());
       ++flight) {
    std::string bytes;
    // Pending bytes are swapped out before they are fed, so whatever the client adds to toServer
    // later in the round is kept for the next one.
    bytes.swap(toServer);
    server.Feed(bytes.data(), uint32_t(bytes.size()));
    // Without this, the swap below would put the bytes just fed to the server into toClient, as if
    // the server had sent them.
    bytes.clear();
    bytes.swap(toClient);
    client.Feed(bytes.data(), uint32_t(bytes.size()));
  }
  // The loop can stop with the client's last output, such as the queued text, still undelivered.
  // If there is none, feeding 0 bytes does nothing.
  server.Feed(toServer.data(), uint32_t(toServer.size()));
  toServer.clear();
  EXPECT_EQ(plain, "early");
  EXPECT_NE(client.GetPeerCert(), nullptr);
  EXPECT_EQ(client.GetSelfCert(), nullptr);

  EXPECT_TRUE(client.Shutdown()); // the peer's close is still to come
  ASSERT_FALSE(toServer.empty());
  server.Feed(toServer.data(), uint32_t(toServer.size())); // a close is no error
  EXPECT_EQ(plain, "early");
}

namespace {

// A TLS 1.3 server on raw OpenSSL, for what the session engine does not offer: key updates.
class TRawServer {
 public:
  TRawServer(const TCerts& certs) {
    fCtx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(fCtx, certs.Cert().c_str());
    SSL_CTX_use_PrivateKey_file(fCtx, certs.Key().c_str(), SSL_FILETYPE_PEM);
    fSsl = SSL_new(fCtx);
    fIn = BIO_new(BIO_s_mem());
    fOut = BIO_new(BIO_s_mem());
    // An empty input must read as "try again" (-1) and not as the end of the stream, because Feed
    // relies on SSL_ERROR_WANT_READ to know that it has used up its input.
    BIO_set_mem_eof_return(fIn, -1);
    // SSL_set_bio passes ownership of both BIOs to the SSL object, so SSL_free releases them and
    // the destructor must not; fIn and fOut are just borrowed from here on.
    SSL_set_bio(fSsl, fIn, fOut);
    // With the accept state set, SSL_read in Feed runs the handshake by itself, so there is no
    // separate accept call.
    SSL_set_accept_state(fSsl);
  }
  ~TRawServer() {
    SSL_free(fSsl);
    SSL_CTX_free(fCtx);
  }
  // Takes the client's bytes; returns the plaintext they carried.
  std::string Feed(const std::string& bytes) {
    BIO_write(fIn, bytes.data(), int(bytes.size()));
    std::string plain;
    char chunk[4096];
    int got;
    while ((got = SSL_read(fSsl, chunk, sizeof chunk)) > 0)
      plain.append(chunk, std::size_t(got));
    const int code = SSL_get_error(fSsl, got);
    // Wanting more input is the normal way for the loop to end, also in mid-handshake, when the
    // returned text is simply empty. Any other code becomes an exception that fails the test.
    if (code != SSL_ERROR_WANT_READ)
      throw std::runtime_error("server: TLS error " + std::to_string(code) + " " +
                               ERR_reason_error_string(ERR_get_error()));
    return plain;
  }
  void Write(const std::string& plain) { SSL_write(fSsl, plain.data(), int(plain.size())); }
  // This just schedules the update; OpenSSL sends it with the next write. The REQUESTED form also
  // asks the peer to renew its own sending keys.
  void RequestKeyUpdate() { SSL_key_update(fSsl, SSL_KEY_UPDATE_REQUESTED); }
  // Empties the output BIO, so a call returns what has been written since the previous one.
  std::string Drain() {
    std::string bytes;
    char chunk[4096];
    int got;
    while ((got = BIO_read(fOut, chunk, sizeof chunk)) > 0)
      bytes.append(chunk, std::size_t(got));
    return bytes;
  }

 private:
  SSL_CTX* fCtx;
  SSL* fSsl;
  BIO* fIn;
  BIO* fOut;
};

} // namespace

TEST(TlsChannel, KeyUpdateAnsweredWithTheNextBody) {
  TCerts certs;
  TRawServer server(certs);
  TOpenSslSessionEncryptProvider client("", "");
  client.SetCAFile(certs.Ca());
  client.SetPeerHost("localhost");
  client.CreateConnection(true);
  TJxtBuffer out;
  client.ClientStep(0, {}, out);
  server.Feed(Take(client, out));
  const std::string flight = server.Drain();
  client.ClientStep(1, TJxtBuffer::CreateFrom(flight), out);
  server.Feed(Take(client, out));
  const std::string tickets = server.Drain();
  client.ClientStep(2, TJxtBuffer::CreateFrom(tickets), out);
  // Key updates exist only from TLS 1.3 on, so with an older version the rest of the test would
  // mean nothing.
  ASSERT_EQ(client.Algorithm(), "TLSv1.3");

  // The server renews its keys and asks the client to do the same.
  server.RequestKeyUpdate();
  // The scheduled update leaves together with this text, so one Drain carries both. The client has
  // to process the update and still return just the quote.
  server.Write("QUOTE 92.51");
  EXPECT_EQ(Decrypted(client, server.Drain()), "QUOTE 92.51");
  // The client's answer to the update goes out with its next body.
  EXPECT_EQ(server.Feed(Encrypted(client, "ORDER 1")), "ORDER 1");
  // A second exchange shows that both directions kept in step after the change; a side still using
  // its old keys could not read these records.
  server.Write("FILLED");
  EXPECT_EQ(Decrypted(client, server.Drain()), "FILLED");
  EXPECT_EQ(server.Feed(Encrypted(client, "ORDER 2")), "ORDER 2");
}
