// The score server's request handling without sockets: the three queries, the
// checks on every upload field, tokens, the rate limit and the table page.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/server/server_fixture.h"

namespace servertest {
namespace {

// The reply must start with "OK|", and the token is read with the same helper the game uses, so
// its length must match the signer's token length.
TEST_P(ServiceTest, VersionQueryHandsOutAFreshTokenInTheFifthField) {
  const scores::Reply reply = service_->Handle(Query(score_scheme::kVersionQuery), "10.0.0.1");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body.substr(0, 3), "OK|");
  const std::string first = score_scheme::HandedOutValue(reply.body);
  EXPECT_EQ(first.size(), scores::TokenSigner::kTokenLength);
  EXPECT_NE(first, Token()) << "every version query hands out a new token";
}

TEST_P(ServiceTest, AcceptedUploadIsStoredWithTimeAndAddress) {
  // Pinning the clock makes the stored time predictable: the row's time must equal what wallTime
  // returns.
  service_->wallTime = [] { return std::int64_t{1'800'000'000}; };
  const scores::Reply reply = Upload(Letters(12345, "ИВАН", "ТУЛА"), "192.0.2.7");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "OK");
  const std::vector<scores::Row> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Cp866ToUtf8(rows[0].name), "ИВАН");
  EXPECT_EQ(Cp866ToUtf8(rows[0].country), "ТУЛА");
  EXPECT_EQ(rows[0].score, 12345);
  EXPECT_EQ(rows[0].time, 1'800'000'000);
}

// Both ends are accepted and the values one step past them are refused; a count of 2 shows that
// refused uploads leave no row.
TEST_P(ServiceTest, ScoreLimitsAreInclusive) {
  EXPECT_EQ(Upload(Letters(0, "НОЛЬ")).body, "OK");
  EXPECT_EQ(Upload(Letters(99'999'999, "МАКС")).body, "OK");
  EXPECT_EQ(Upload(Letters(100'000'000, "СВЕРХ")).body, "ERROR bad score");
  EXPECT_EQ(Upload(Letters(-1, "МИНУС")).body, "ERROR bad score");
  EXPECT_EQ(Count(), 2);
}

// Payload texts built by hand around a real token, for the fields the game
// itself never gets wrong.
std::string Packed(const std::string& payload) {
  std::string text = payload;
  return score_scheme::PackLetters(text);
}

// A first row with the highest score of this test is stored up front, so the end can check that no
// refused upload removed it or took its place.
TEST_P(ServiceTest, BadUploadsAreRefusedAndTheTableStaysIntact) {
  ASSERT_EQ(Upload(Letters(700, "ПЕРВЫЙ")).body, "OK");
  const std::vector<scores::Row> before = Rows();

  // Letters takes a new token on each call, so every upload built here carries its own token and
  // none is spent by another.
  const std::string good = Letters(500, "ИВАН");
  std::string tampered = good;
  // Swapping one letter for another that is still in the alphabet gets past the letter check, so
  // the case accepts any reply that starts with "ERROR ".
  tampered[10] = tampered[10] == 'K' ? '7' : 'K';  // another letter of the alphabet
  std::string foreign = good;
  foreign[3] = 'O';  // not in the alphabet
  const std::string name11 = Letters(500, "АБВГДЕЖЗИКЛ");
  const std::string country11 = Letters(500, "ИВАН", "АБВГДЕЖЗИКЛ");
  const std::string emptyName = Letters(500, "");
  const std::string emptyCountry = Letters(500, "БЕЗ", "");
  const std::string sqlName = Letters(500, "'); DROP");
  // Redeemed once here so that its place in the table below is a second use of the same token.
  const std::string replayed = Letters(500, "ПОВТОР");
  ASSERT_EQ(Upload(replayed).body, "OK");

  // Each hand-built payload gets a real fresh token, so these cases are refused for the field
  // under test and not for the token.
  auto withToken = [&](const std::string& fieldsBeforeToken, const std::string& afterToken) {
    std::string text = fieldsBeforeToken + Token() + afterToken;
    return text;
  };
  // Appends "|z=" and then zeros up to a multiple of five characters: a 43-character text becomes
  // 46 with "|z=", then 50 with four zeros.
  auto pad = [](std::string text) {
    text += "|z=";
    while (text.size() % 5 != 0) text.push_back('0');
    return text;
  };
  // The name and country are shifted the way BuildPayload carries them, so only the field under
  // test differs from a game upload.
  const std::string sn = score_scheme::Shift(Utf8ToCp866("ИВАН"), score_scheme::kShift);
  const std::string sc = score_scheme::Shift(Utf8ToCp866("ТУЛА"), score_scheme::kShift);
  // Every other hand-built payload carries key=G; X in its place must give "ERROR bad key".
  const std::string wrongKey = Packed(pad(withToken("type=0|name=" + sn + "|score=10|key=X|p=", "|add=" + sc)));
  // The name holds the control byte 0x07, shifted like the rest, and must be refused as a bad
  // name.
  const std::string controlByte = Packed(pad(withToken("type=0|name=" + score_scheme::Shift("A\x07", score_scheme::kShift) + "|score=10|key=G|p=", "|add=" + sc)));
  // Score placed before name: the server checks the order of the fields as well as their presence.
  const std::string swapped = Packed(pad(withToken("type=0|score=10|name=" + sn + "|key=G|p=", "|add=" + sc)));
  const std::string type1 = Packed(pad(withToken("type=1|name=" + sn + "|score=10|key=G|p=", "|add=" + sc)));
  // "010" is refused although it reads as 10, so a score with a leading zero counts as bad.
  const std::string leadingZero = Packed(pad(withToken("type=0|name=" + sn + "|score=010|key=G|p=", "|add=" + sc)));
  // Padded to a multiple of five and then five more zeros, so the length stays a multiple of five
  // and only the padding rule can refuse it.
  std::string overPadded = withToken("type=0|name=" + sn + "|score=10|key=G|p=", "|add=" + sc) + "|z=";
  while (overPadded.size() % 5 != 0) overPadded.push_back('0');
  overPadded += "00000";
  std::string badPadding = pad(withToken("type=0|name=" + sn + "|score=10|key=G|p=", "|add=" + sc));
  // The last padding zero becomes '1', so the padding must be all zeros.
  if (badPadding.back() == '0') badPadding.back() = '1';
  // Shaped like the other payloads but with a token value that no service handed out.
  const std::string unknownToken = Packed(pad("type=0|name=" + sn + "|score=10|key=G|p=00112233445566778899aabbccddeeff|add=" + sc));
  const std::string htmlName = Letters(500, "<ЬЭ>");  // '<' and '>' are fine, stored as text

  struct Case {
    const char* name;
    std::string letters;
    std::string answer;
  };
  // Where the expected answer is empty, any reply starting with "ERROR " passes along with status
  // 400.
  const Case cases[] = {
      {"tampered_letter", tampered, ""},
      {"letter_outside_alphabet", foreign, "ERROR bad letters"},
      {"truncated", good.substr(0, good.size() - 8), ""},
      {"odd_length", good.substr(0, good.size() - 3), "ERROR bad letters"},
      {"empty", "", "ERROR bad letters"},
      {"wrong_key", wrongKey, "ERROR bad key"},
      {"name_with_control_byte", controlByte, "ERROR bad name"},
      {"fields_out_of_order", swapped, "ERROR bad fields"},
      {"type_not_0", type1, "ERROR bad fields"},
      {"score_leading_zero", leadingZero, "ERROR bad score"},
      {"padding_too_long", Packed(overPadded), "ERROR bad padding"},
      {"padding_not_zeros", Packed(badPadding), "ERROR bad padding"},
      {"name_11_characters", name11, "ERROR bad name"},
      {"country_11_characters", country11, "ERROR bad country"},
      {"token_never_issued", unknownToken, "ERROR bad token"},
      {"token_replayed", replayed, "ERROR bad token"},
  };
  // SCOPED_TRACE names the failing case in the test output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const scores::Reply reply = Upload(c.letters);
    EXPECT_EQ(reply.status, 400);
    if (c.answer.empty()) {
      EXPECT_EQ(reply.body.substr(0, 6), "ERROR ");
    } else {
      EXPECT_EQ(reply.body, c.answer);
    }
  }
  // SQL in a name is only text: it is stored as given and breaks nothing.
  EXPECT_EQ(Upload(sqlName).body, "OK");
  EXPECT_EQ(Upload(htmlName).body, "OK");
  // A blank name or country is what the record entry lets a player send.
  EXPECT_EQ(Upload(emptyName).body, "OK");
  EXPECT_EQ(Upload(emptyCountry).body, "OK");
  const std::vector<scores::Row> after = Rows();
  // Five rows more than before: the first use of replayed, sqlName, htmlName, emptyName and
  // emptyCountry; with ПЕРВЫЙ that makes six.
  ASSERT_EQ(after.size(), before.size() + 5);
  // ПЕРВЫЙ with 700 beats every 500 stored after it, so it must still be first.
  EXPECT_EQ(Cp866ToUtf8(after[0].name), "ПЕРВЫЙ");
  EXPECT_EQ(after[0].score, 700);
  bool sqlKept = false;
  // The SQL-looking name must come back byte for byte.
  for (const scores::Row& row : after) sqlKept = sqlKept || Cp866ToUtf8(row.name) == "'); DROP";
  EXPECT_TRUE(sqlKept);
}

TEST_P(ServiceTest, TokenExpiresAfterItsLifetime) {
  // Both tokens are issued at the same second. The upload at exactly 600 seconds later is accepted
  // and the one at 601 is refused, so the lifetime is 600 seconds, inclusive.
  std::int64_t now = 1'800'000'000;
  service_->wallTime = [&now] { return now; };
  const std::string late = Letters(100, "ПОЗДНО");
  const std::string inTime = Letters(100, "ВОВРЕМЯ");
  now += 600;
  EXPECT_EQ(Upload(inTime).body, "OK") << "ten minutes is still in time";
  now += 1;
  EXPECT_EQ(Upload(late).body, "ERROR bad token");
}

TEST_P(ServiceTest, ThirtyUploadsAMinutePerAddress) {
  // 1'800'000'000 is a whole number of minutes, so all 31 uploads fall 40 seconds into the same
  // minute, and adding 61 moves to 41 seconds into the next one.
  std::int64_t now = 1'800'000'040;  // the limit counts in whole minutes
  service_->wallTime = [&now] { return now; };
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(Upload(Letters(i, "ИГРОК"), "198.51.100.1").body, "OK") << i;
  }
  const scores::Reply refused = Upload(Letters(31, "ИГРОК"), "198.51.100.1");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(Upload(Letters(32, "ДРУГОЙ"), "198.51.100.2").body, "OK") << "another address is not held back";
  now += 61;
  EXPECT_EQ(Upload(Letters(33, "ИГРОК"), "198.51.100.1").body, "OK") << "a minute later the address may send again";
}

TEST_P(ServiceTest, OtherRequestsAreRefused) {
  struct Case {
    const char* name;
    std::string target;
    int status;
  };
  // An unknown path gives 404, a missing or foreign query gives 400, and an over-long target gives
  // 414, each with an "ERROR " body.
  const Case cases[] = {
      {"other_path", "/cgi/other.pl?version&prg=Grimvale", 404},
      {"no_query", "/cgi/version.pl", 400},
      {"other_product", "/cgi/version.pl?version&prg=Other", 400},
      {"query_over_1_KiB", "/cgi/version.pl?hs&prg=Grimvale&inf=" + std::string(1000, 'K'), 414},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const scores::Reply reply = service_->Handle(c.target, "10.0.0.1");
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.body.substr(0, 6), "ERROR ");
  }
}

TEST_P(ServiceTest, TablePageShowsTheTop100EscapedInUtf8) {
  // Each upload comes from its own address so the thirty-a-minute upload limit holds none back.
  // The best hundred are then 5000 followed by 1050 down to 70, so 70 is place 100 and 60 is place
  // 101.
  for (int i = 1; i <= 105; ++i) ASSERT_EQ(Upload(Letters(i * 10, "ИГРОК", "ЗЕМЛЯ"), "10.0.0." + std::to_string(i)).body, "OK");
  ASSERT_EQ(Upload(Letters(5000, "<Я&Ты>\"'", "ДОМ")).body, "OK");
  // Unverified scores: shown with "&all".
  const scores::Reply page = service_->Handle(Query(score_scheme::kTableQuery) + "&all", "10.0.0.1");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(page.body.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.body.find("</html>"), std::string::npos);
  // Each of <, &, >, " and ' must be escaped, and the raw text must appear nowhere.
  EXPECT_NE(page.body.find("&lt;Я&amp;Ты&gt;&quot;&#39;"), std::string::npos);
  EXPECT_EQ(page.body.find("<Я"), std::string::npos);
  // The best first, the 100th row present, the 101st not.
  const std::size_t best = page.body.find(">5000<");
  const std::size_t next = page.body.find(">1050<");
  EXPECT_NE(best, std::string::npos);
  EXPECT_LT(best, next);
  std::size_t rows = 0;
  // Counts the rows by their "<tr data-id" openings.
  for (std::size_t at = page.body.find("<tr data-id"); at != std::string::npos; at = page.body.find("<tr data-id", at + 1)) ++rows;
  EXPECT_EQ(rows, 100u);
  // A score cell is followed by its date.
  EXPECT_NE(page.body.find(">70</td><td>20"), std::string::npos) << "place 100";
  EXPECT_EQ(page.body.find(">60</td><td>20"), std::string::npos) << "place 101 is left out";
}

TEST_P(ServiceTest, ScoresSurviveAReopen) {
  ASSERT_EQ(Upload(Letters(4321, "ОСТАЛСЯ")).body, "OK");
  // Reopen drops the service and builds a new one from the same config, so the row can only come
  // from the store.
  Reopen();
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Rows(1)[0].score, 4321);
}

TEST_P(ServiceTest, TokenOfOneServerIsRedeemedAtAnotherOnce) {
  // A second server on the same database with the same secret, as behind a
  // load balancer.
  scores::Service other(config_);
  std::string error;
  ASSERT_TRUE(other.Open(error)) << error;
  // The token is handed out by other but redeemed at service_. After that, both servers refuse it,
  // and only one row is stored.
  const std::string letters = Letters(900, "ДВОЕ", "РУСЬ", &other);
  EXPECT_EQ(Upload(letters).body, "OK");
  EXPECT_EQ(other.Handle(UploadTarget(letters), "10.0.0.1").body, "ERROR bad token") << "redeemed once, anywhere";
  EXPECT_EQ(Upload(letters).body, "ERROR bad token");
  EXPECT_EQ(Count(), 1);

  // A server with another secret: its tokens are not ours.
  scores::Config stranger = config_;
  // A secret file at another path gives this service its own secret, so tokens it hands out fail
  // the check at service_.
  stranger.secretFile = (dir_ / "other-secret").string();
  scores::Service foreign(stranger);
  ASSERT_TRUE(foreign.Open(error)) << error;
  EXPECT_EQ(Upload(Letters(901, "ЧУЖОЙ", "РУСЬ", &foreign)).body, "ERROR bad token");
}

TEST_P(ServiceTest, VersionFloodFromOneAddressIsRefusedAndOthersAreServed) {
  std::int64_t now = 1'800'000'000;
  // All 200 queries fall in one pinned minute, so exactly versionsPerMinute of them are served and
  // the rest get 429.
  service_->wallTime = [&now] { return now; };
  int refused = 0;
  for (int i = 0; i < 200; ++i) {
    const scores::Reply reply = service_->Handle(Query(score_scheme::kVersionQuery), "203.0.113.9");
    if (reply.status == 429) ++refused;
  }
  EXPECT_EQ(refused, 200 - config_.versionsPerMinute);
  // Nothing was kept for the refused or the handed-out tokens: a player
  // elsewhere gets a token and stores a score at once.
  EXPECT_EQ(Upload(Letters(5, "ИГРОК")).body, "OK");
  // An IPv6 flood counts by its /64: another address in it is refused too.
  for (int i = 0; i < config_.versionsPerMinute; ++i) service_->Handle(Query(score_scheme::kVersionQuery), "2001:db8:1:2::" + std::to_string(i + 1));
  EXPECT_EQ(service_->Handle(Query(score_scheme::kVersionQuery), "2001:db8:1:2:ffff::1").status, 429);
  EXPECT_EQ(service_->Handle(Query(score_scheme::kVersionQuery), "2001:db8:1:3::1").status, 200);
  // 1'800'000'000 is a multiple of 60, so 60 seconds later starts the next whole minute and the
  // count begins again.
  now += 60;
  EXPECT_EQ(service_->Handle(Query(score_scheme::kVersionQuery), "203.0.113.9").status, 200) << "the next minute";
}

TEST_P(ServiceTest, PageRequestsAreLimitedPerAddressToo) {
  // The limit is read when the service is built, so the config change needs Reopen to take effect.
  config_.pagesPerMinute = 3;
  Reopen();
  service_->wallTime = [] { return std::int64_t{1'800'000'000}; };
  // The landing page, the health check and the old table query count together toward the same
  // per-address limit of 3.
  for (const char* target : {"/", "/healthz", "/cgi/version.pl?prg=Grimvale&show&type=0"}) {
    EXPECT_EQ(service_->Handle(target, "198.51.100.7").status, 200) << target;
  }
  EXPECT_EQ(service_->Handle("/healthz", "198.51.100.7").status, 429);
  EXPECT_EQ(service_->Handle("/healthz", "198.51.100.8").status, 200);
}

TEST_P(ServiceTest, OperatorRemovesByIdAndByName) {
  ASSERT_EQ(Upload(Letters(300, "ЧИТЕР")).body, "OK");
  ASSERT_EQ(Upload(Letters(200, "ЧИТЕР")).body, "OK");
  const scores::Reply stored = Upload(Letters(100, "ЧЕСТНЫЙ"));
  ASSERT_EQ(stored.body, "OK");
  // The log line names the new row's id, and the page carries it.
  ASSERT_EQ(stored.note.rfind("stored as id ", 0), 0u) << stored.note;
  // "stored as id " is 13 characters long, so substr(13) leaves only the id's digits.
  const std::int64_t id = std::stoll(stored.note.substr(13));
  EXPECT_NE(service_->Handle(Query(score_scheme::kTableQuery) + "&all", "10.0.0.1").body.find("data-id=\"" + std::to_string(id) + "\""),
            std::string::npos);
  std::string error;
  // Both ЧИТЕР rows go at once; removing an id a second time reports 0 rows.
  EXPECT_EQ(service_->Scores().RemoveName(Utf8ToCp866("ЧИТЕР"), error), 2);
  EXPECT_EQ(service_->Scores().RemoveId(id, error), 1);
  EXPECT_EQ(service_->Scores().RemoveId(id, error), 0);
  EXPECT_EQ(Count(), 0);
}

TEST_P(ServiceTest, HealthAndLandingPage) {
  // Scores 100 to 1200, each from its own address; all twelve are then marked verified. The
  // unverified 5000 must stay off the landing page, whose top ten runs from 1200 down to 300.
  for (int i = 1; i <= 12; ++i) ASSERT_EQ(Upload(Letters(i * 100, "Ш" + std::to_string(i)), "10.0.2." + std::to_string(i)).body, "OK");
  // The best ten are verified scores: these twelve as if their recordings
  // had replayed, and a higher one without.
  std::string error;
  for (const scores::Row& row : Rows()) ASSERT_TRUE(service_->Scores().SetVerified(row.id, "recording", error)) << error;
  ASSERT_EQ(Upload(Letters(5000, "ЧИТЕР"), "10.0.3.1").body, "OK");
  EXPECT_EQ(service_->Handle("/healthz", "10.0.0.1").body, "OK");
  const scores::Reply page = service_->Handle("/", "10.0.0.1");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("ЛУЧШАЯ ДЕСЯТКА"), std::string::npos);
  EXPECT_NE(page.body.find(">1200<"), std::string::npos);
  EXPECT_NE(page.body.find(">300<"), std::string::npos) << "place 10";
  EXPECT_EQ(page.body.find(">200<"), std::string::npos) << "place 11 is on the table page only";
  EXPECT_EQ(page.body.find(">5000<"), std::string::npos) << "an unverified score";
  EXPECT_EQ(page.body.find("screenshot.png"), std::string::npos) << "no picture configured";
  // The third argument is the browser's language list; an English first choice gives the English
  // page.
  EXPECT_NE(service_->Handle("/", "10.0.0.1", "en-GB,en;q=0.9").body.find("TOP TEN"), std::string::npos);
  // An unsupported lang value is refused with 400, not answered in a default language.
  EXPECT_EQ(service_->Handle("/?lang=xx", "10.0.0.1").status, 400);
  EXPECT_EQ(service_->Handle("/screenshot.png", "10.0.0.1").status, 404);
}

// Each TEST_P runs once per store, named by StoreName; the postgresql run is skipped when no
// cluster could be started.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest, ::testing::Values("sqlite", "postgresql"), StoreName);

// --- Without a store -----------------------------------------------------------------------

TEST(ScorePages, LanguageFromTheQueryOrTheBrowsersFirstChoice) {
  struct Case {
    const char* acceptLanguage;
    scores::Lang lang;
  };
  // An empty header gives Russian. Only the highest-weighted choice decides, compared without
  // regard to case: "de-DE,en;q=0.9" falls to Russian although English is listed second, while
  // "ru;q=0.5, EN;q=0.8" gives English. Neither "eng" nor "*" counts as English.
  const Case cases[] = {
      {"", scores::Lang::kRu},
      {"en", scores::Lang::kEn},
      {"en-US,en;q=0.9,ru;q=0.8", scores::Lang::kEn},
      {"ru-RU,ru;q=0.9,en;q=0.8", scores::Lang::kRu},
      {"de-DE,en;q=0.9", scores::Lang::kRu},
      {"ru;q=0.5, EN;q=0.8", scores::Lang::kEn},
      {"eng", scores::Lang::kRu},
      {"*", scores::Lang::kRu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acceptLanguage);
    EXPECT_EQ(scores::PickLang(c.acceptLanguage), c.lang);
  }
}

TEST(ScorePages, TablePageInEitherLanguageWithDashesForBlanks) {
  const std::vector<scores::Row> rows = {{7, "", Utf8ToCp866("ТУЛА"), 500, 0}, {8, Utf8ToCp866("ИВАН"), "", 400, 0}};
  const std::string ru = scores::TablePage(rows, scores::Lang::kRu);
  const std::string en = scores::TablePage(rows, scores::Lang::kEn);
  EXPECT_NE(ru.find("<html lang=\"ru\">"), std::string::npos);
  EXPECT_NE(ru.find("ТАБЛИЦА РЕКОРДОВ"), std::string::npos);
  EXPECT_NE(en.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(en.find("HIGH SCORES"), std::string::npos);
  EXPECT_EQ(en.find("РЕКОРДОВ"), std::string::npos);
  // A blank name or country is shown as an em dash, and places are numbered from 1.
  EXPECT_NE(ru.find("<td class=\"n\">1</td><td>—</td><td>ТУЛА</td>"), std::string::npos);
  EXPECT_NE(ru.find("<td>ИВАН</td><td>—</td>"), std::string::npos);
  EXPECT_NE(ru.find("show&amp;type=0&amp;lang=en"), std::string::npos) << "the switch to English";
}

TEST(ScorePages, AddressesForLimitsAndLogs) {
  // An IPv4 address is kept as is, an IPv4-mapped IPv6 address is reduced to its IPv4 form, and
  // any other IPv6 address is reduced to its /64. HostForUrl puts an IPv6 host in brackets.
  EXPECT_EQ(scores::ClientKey("192.0.2.1"), "192.0.2.1");
  EXPECT_EQ(scores::ClientKey("::ffff:192.0.2.1"), "192.0.2.1");
  EXPECT_EQ(scores::ClientKey("2001:db8:1:2:3:4:5:6"), "2001:db8:1:2::/64");
  EXPECT_EQ(scores::HostForUrl("::1"), "[::1]");
  EXPECT_EQ(scores::HostForUrl("127.0.0.1"), "127.0.0.1");
}

TEST(ScoreTokens, SignedTokensAreCheckedWithoutATable) {
  scores::TokenSigner signer;
  signer.SetSecret({1, 2, 3});
  const std::string token = signer.Issue(1'800'000'000);
  std::string id;
  std::int64_t expires = 0;
  // Checked with a lifetime of 600 seconds, a token issued at 1'800'000'000 reports that it
  // expires at 1'800'000'600.
  ASSERT_TRUE(signer.Check(token, 1'800'000'000, 600, id, expires));
  EXPECT_EQ(expires, 1'800'000'600);
  std::string flipped = token;
  flipped.back() = flipped.back() == '0' ? '1' : '0';
  std::string later = token;
  // The issue time is read back from the token itself, so changing one of its characters must
  // break the signature.
  later[7] = later[7] == '0' ? '1' : '0';  // another issue time under the old signature
  struct Case {
    const char* name;
    std::string token;
    std::int64_t now;
  };
  // Refused cases: one altered character each in the signature and the time, one second past the
  // lifetime, a check 1000 seconds before issue, the first 55 characters only, and 56 upper-case
  // letters.
  const Case refused[] = {
      {"signature_changed", flipped, 1'800'000'000},
      {"time_changed", later, 1'800'000'000},
      {"expired", token, 1'800'000'601},
      {"from_the_future", token, 1'799'999'000},
      {"short", token.substr(0, 55), 1'800'000'000},
      {"upper_case", std::string(56, 'A'), 1'800'000'000},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(signer.Check(c.token, c.now, 600, id, expires));
  }
}

TEST(ScoreTokens, SecretFileIsMadeOnceForItsOwnerAlone) {
  const fs::path dir = FreshFolder("secret");
  const std::string path = (dir / "secret").string();
  scores::TokenSigner a, b;
  std::string error;
  // The first load creates the secret file, which must be readable and writable by its owner alone
  // (mode 0600).
  ASSERT_TRUE(a.LoadSecret(path, error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(b.LoadSecret(path, error)) << error;
  std::string id;
  std::int64_t expires = 0;
  // A second signer that loads the same file must accept a token issued by the first.
  EXPECT_TRUE(b.Check(a.Issue(1'800'000'000), 1'800'000'000, 600, id, expires)) << "the same secret read back";
  ::chmod(path.c_str(), 0644);
  // Once the file is readable by others it is refused, and the error must name "chmod 600".
  EXPECT_FALSE(b.LoadSecret(path, error));
  EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
  std::ofstream((dir / "empty").string()).close();
  ::chmod((dir / "empty").c_str(), 0600);
  // An empty file is refused even with mode 0600.
  EXPECT_FALSE(b.LoadSecret((dir / "empty").string(), error));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace servertest
