// Jobs and replies: results, cancelling, the reply-size rule, error-text helpers, handlers and
// the scrubbing of secrets.

#include "Core/Connection/zoTarvoJobs.h"

#include "libraries/Rvs/Source/Data/RvsParams.h"
#include "tests/support/ErrorText.h"

#include <gtest/gtest.h>

namespace {

// An object that can own job handlers. The two methods have the same signature, so handlers can
// differ by method alone; their bodies are empty because the tests compare handlers and never run
// them.
class TReceiver : public TComponent {
 public:
  void Done(TTarvoJob*) {}
  void Other(TTarvoJob*) {}
};

TEST(TarvoJob, TrimErrorPrefixAndMessageCode) {
  // English and Russian prefixes are removed in any letter case, one after another, together with
  // the blanks around them. Only the start of the text is trimmed: an "ERROR:" further in stays.
  EXPECT_EQ(TTarvoJob::TrimErrorPrefix(QStringLiteral("  error: ОШИБКА:  Нет связи (5) ")),
            QStringLiteral("Нет связи (5)"));
  EXPECT_EQ(TTarvoJob::TrimErrorPrefix(QStringLiteral("ошибка:ERROR:x")), QStringLiteral("x"));
  EXPECT_EQ(TTarvoJob::TrimErrorPrefix(QStringLiteral("no ERROR: here")),
            QStringLiteral("no ERROR: here"));

  // The code is the number in brackets within the message. Blanks around it are allowed, but
  // "(1234567)" is too long and gives 0, as do empty brackets and letters. A closing bracket ahead
  // of the opening one also gives 0, even though a proper "(7)" follows.
  const struct {
    const char* text;
    int code;
  } cases[] = {{"Wrong password (206)", 206},
               {"x (1234567)", 0},
               {"x () y", 0},
               {"(12345)", 12345},
               {"( 42 )", 42},
               {"(abc)", 0},
               {"no code", 0},
               {") then (7)", 0}};
  for (const auto& c : cases) {
    TTarvoSimpleJob job(tjtExecute);
    // The job's own error code is -8 throughout, so the expected numbers can only come from the
    // text.
    job.Failed(-8, QStringLiteral("class"), QString::fromUtf8(c.text));
    EXPECT_EQ(job.ErrorMsgCode(), c.code) << c.text;
  }
}

TEST(TarvoJob, AllDataGotComparesSignedSizes) {
  // A reply is complete when its data size is below the packet size less 4096. For 65536 the limit
  // is 61440: 61439 bytes are everything, 61440 may have been cut. For a packet of 1000 the limit
  // is -3096, so even 0 bytes is not below it; in unsigned arithmetic the limit would wrap to a
  // huge number and every reply would look complete.
  const struct {
    uint32_t packetSize, dataSize;
    bool all;
  } cases[] = {
      {65536, 61440, false},
      {65536, 61439, true},
      {65536, 0, true},
      // A packet below 4096 bytes: any reply may be cut short, never "everything".
      {1000, 0, false},
      {4096, 0, false},
      {4097, 0, true},
  };
  for (const auto& c : cases) {
    TTarvoSimpleJob job(tjtLoadTable);
    job.SetLoktPacketSize(c.packetSize);
    job.SetLoktDataSize(c.dataSize);
    EXPECT_EQ(job.AllDataGot(), c.all) << c.packetSize << " / " << c.dataSize;
  }
  // Without packet figures the reply's own size decides.
  for (const auto& [length, all] : {std::pair{14999u, true}, std::pair{15000u, false}}) {
    // The buffer is laid out like a TJxtMsg: four bytes of length, then the data. The limit
    // without packet figures is 15000, so 14999 bytes count as complete and 15000 do not.
    QByteArray reply(4 + int(length), 'x');
    std::memcpy(reply.data(), &length, 4);
    TTarvoSimpleJob job(tjtLoadTable);
    job.SetTarvoData(reinterpret_cast<const TJxtMsg*>(reply.constData()));
    EXPECT_EQ(job.AllDataGot(), all) << length;
    EXPECT_EQ(job.TarvoData()->DataLen, length);
    // A job takes its reply once; a second one raises an assertion failure.
    EXPECT_THROW(job.SetTarvoData(reinterpret_cast<const TJxtMsg*>(reply.constData())),
                 EAssertionFailed);
  }
}

TEST(TarvoJob, CancelOnlyANewJobTheWorkerHasNotTaken) {
  TTarvoSimpleJob job(tjtLoadTable);
  // The first text becomes the error message. With the source left empty, "TTarvoJob.Cancel" is
  // filled in, and the last argument makes the job silent.
  job.Cancel(QStringLiteral("c"), QString(), true);
  EXPECT_TRUE(job.Cancelled());
  EXPECT_EQ(job.ErrorCode(), -102);
  EXPECT_EQ(job.ErrorMsg(), "c");
  EXPECT_EQ(job.ErrorSource(), "TTarvoJob.Cancel");
  EXPECT_TRUE(job.Silent());
  // A cancelled job is no longer new, so cancelling it twice raises.
  EXPECT_EQ(tt_test::ErrorText([&] { job.Cancel(QString(), QString(), false); }),
            "Can't cancel job");
  EXPECT_FALSE(job.Claim()); // the worker posts a cancelled job without running it

  TTarvoSimpleJob taken(tjtLoadTable);
  // Claim() is how the worker takes a job, and from then on Cancel() is refused. TryAgain() makes
  // the job new again, which is why the last Cancel() succeeds.
  EXPECT_TRUE(taken.Claim());
  EXPECT_EQ(tt_test::ErrorText([&] { taken.Cancel(QString(), QString(), false); }),
            "Can't cancel job");
  taken.TryAgain();
  EXPECT_NO_THROW(taken.Cancel(QString(), QString(), false));
}

TEST(TarvoJob, HandlersCompareObjectAndMethod) {
  TReceiver first, second;
  const TTarvoJobDoneEvent a(&first, &TReceiver::Done);
  EXPECT_TRUE(a == TTarvoJobDoneEvent(&first, &TReceiver::Done));
  EXPECT_FALSE(a == TTarvoJobDoneEvent(&second, &TReceiver::Done));
  EXPECT_FALSE(a == TTarvoJobDoneEvent(&first, &TReceiver::Other));
  EXPECT_FALSE(a == TTarvoJobDoneEvent());
  // Two empty handlers are equal, while an empty one differs from any that is set.
  EXPECT_TRUE(TTarvoJobDoneEvent() == TTarvoJobDoneEvent());
}

TEST(TarvoJob, TheJobLearnsWhenItsHandlersObjectGoes) {
  auto receiver = std::make_unique<TReceiver>();
  TTarvoSimpleJob job(tjtExecute);
  // Setting the handler also makes the job watch the receiver. Once the receiver is destroyed
  // OnDoneDead() turns true, so the job can tell that its handler must not be called.
  job.SetOnDone(TTarvoJobDoneEvent(receiver.get(), &TReceiver::Done));
  EXPECT_FALSE(job.OnDoneDead());
  receiver.reset();
  EXPECT_TRUE(job.OnDoneDead());

  // A job that goes first leaves nothing behind in the receiver.
  TReceiver survivor;
  {
    // This job ends before its receiver does. The receiver's own destruction at the end of the
    // test would run into the dead job if its link had been left behind.
    TTarvoSimpleJob shortLived(tjtExecute);
    shortLived.SetOnDone(TTarvoJobDoneEvent(&survivor, &TReceiver::Done));
  }
}

TEST(TarvoJob, DetailsAndCaptions) {
  TTarvoSimpleJob job(tjtCloseTable);
  // The error text is empty, so the details repeat the class in its place: "Not connected" appears
  // both as class and as text.
  job.Failed(-5, QStringLiteral("Not connected"), QString(), QStringLiteral("AddJob"));
  EXPECT_EQ(job.ErrorDetails(), "Event:\t\ttjtCloseTable\r\nError Class:\tNot connected\r\nError "
                                "Code:\t-5\r\nError Text:\tNot connected\r\nError Source:\tAddJob");
  // True asks for the caption shown to users, false for the technical name. Some jobs have no user
  // caption, such as tjtGoOffline below, and return an empty text.
  EXPECT_EQ(job.JobDetails(true), "Closing table...");
  EXPECT_EQ(job.JobDetails(false), "tjtCloseTable");
  EXPECT_EQ(TTarvoSimpleJob(tjtGoOffline).GetJobCaption(true), "");
  TTarvoHeartbeatJob heartbeat;
  EXPECT_EQ(heartbeat.GetJobCaption(false), "tjtExecute(USER_HEARTBEAT)");
  EXPECT_EQ(heartbeat.GetJobCaption(true), "Executing transaction \"USER_HEARTBEAT\"");
  EXPECT_TRUE(heartbeat.Silent());
}

TEST(TarvoExecuteReply, ParametersByExactName) {
  // The blanks around 10 are there on purpose: the reply trims values both in GetParam() and in
  // the Params() list.
  TJxtTransParam params[] = {{"PRICE", " 10 "}, {"QTY", "5"}};
  const TJxtTransReply raw{0, 7, "Done (7)", 2, params};
  const TTarvoExecuteReply reply(raw);
  EXPECT_EQ(reply.GetParam(QStringLiteral("PRICE")), "10");
  // A name must match in full and in letter case. The beginning of a name or its lower-case form
  // finds nothing, and the result is an empty text, not an error.
  EXPECT_EQ(reply.GetParam(QStringLiteral("PRIC")), "");
  EXPECT_EQ(reply.GetParam(QStringLiteral("price")), "");
  EXPECT_EQ(reply.MsgText(), "Done (7)");
  EXPECT_EQ(reply.Params(), QStringList({"PRICE=10", "QTY=5"}));
}

TEST(TarvoConnectJob, FirmIdFromARefusedLogonsText) {
  // The firm is read after the word for "firm", and only from a text that also contains (206). It
  // ends at a comma or the closing quote, and the quotes are not part of it. The form of the word
  // gives the language: Russian R, Ukrainian U, English E, which is also the value when no firm is
  // found.
  const struct {
    const char* text;
    const char* firm;
    char language;
  } cases[] = {
      {"Вход выполнен (206), фирма: MB00_1, трейдер", "MB00_1", 'R'},
      {"Logged on (206). Firm: 'XY12'.", "XY12", 'E'},
      {"Вхід (206) фірма: UA9,", "UA9", 'U'},
      {"Logged on, Firm: XY12", "", 'E'}, // no (206)
      {"(206) no firm here", "", 'E'},
  };
  for (const auto& c : cases) {
    TTarvoConnectJob job({}, 0, {}, dllLocal, 0, true);
    job.SetResult(true, 0, QString(), QString::fromUtf8(c.text));
    // The call must return true exactly in the cases that expect a firm.
    EXPECT_EQ(job.GetFirmIdFromLogon(), *c.firm != 0) << c.text;
    EXPECT_EQ(job.fFirmID, c.firm) << c.text;
    EXPECT_EQ(job.fLanguage, QLatin1Char(c.language)) << c.text;
  }
}

// Every name the secret rule knows is scrubbed, the dialogs' marks ("Passphrase") as well as
// the trading system's tails.
TEST(TarvoConnectJob, SecretsAreScrubbed) {
  TTarvoConnectJob job({"USERID=MU0001", "PASSWORD=demo1", "Signing.PIN=1234",
                        "Encrypt.Passphrase=open sesame", "HOST=127.0.0.1"},
                       0, {}, dllLocal, 0, true);
  job.SetParamString("USERID=MU0001\r\nPASSWORD=demo1");
  job.ScrubSecrets();
  // Scrubbing empties the values but keeps the names and their order, so the list still shows
  // which parameters were given. Names with a prefix, such as "Signing.PIN", are covered too.
  EXPECT_EQ(job.ConnectParams(), QStringList({"USERID=MU0001", "PASSWORD=", "Signing.PIN=",
                                              "Encrypt.Passphrase=", "HOST=127.0.0.1"}));
  // The combined text holds the password in its middle and is cleared as a whole.
  EXPECT_TRUE(job.ParamString().isEmpty());
  // Connection parameters are found regardless of letter case, unlike the reply parameters above.
  EXPECT_EQ(job.ConnectParam(QStringLiteral("userid")), "MU0001");
}

} // namespace
