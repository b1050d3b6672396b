// The score server's request handling without sockets: the three queries, the
// checks on every upload field, tokens, the rate limit and the table page.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/server/server_fixture.h"

namespace servertest {
namespace {

TEST_P(ServiceTest, VersionQueryHandsOutAFreshTokenInTheFifthField) {
  const scores::Reply reply = service_->Handle(Query(score_scheme::kVersionQuery), "10.0.0.1");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body.substr(0, 3), "OK|");
  const std::string first = score_scheme::HandedOutValue(reply.body);
  EXPECT_EQ(first.size(), scores::TokenSigner::kTokenLength);
  EXPECT_NE(first, Token()) << "every version query hands out a new token";
}

TEST_P(ServiceTest, AcceptedUploadIsStoredWithTimeAndAddress) {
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

TEST_P(ServiceTest, BadUploadsAreRefusedAndTheTableStaysIntact) {
  ASSERT_EQ(Upload(Letters(700, "ПЕРВЫЙ")).body, "OK");
  const std::vector<scores::Row> before = Rows();

  const std::string good = Letters(500, "ИВАН");
  std::string tampered = good;
  tampered[10] = tampered[10] == 'K' ? '7' : 'K';  // another letter of the alphabet
  std::string foreign = good;
  foreign[3] = 'O';  // not in the alphabet
  const std::string name11 = Letters(500, "АБВГДЕЖЗИКЛ");
  const std::string country11 = Letters(500, "ИВАН", "АБВГДЕЖЗИКЛ");
  const std::string emptyName = Letters(500, "");
  const std::string emptyCountry = Letters(500, "БЕЗ", "");
  const std::string sqlName = Letters(500, "'); DROP");
  const std::string replayed = Letters(500, "ПОВТОР");
  ASSERT_EQ(Upload(replayed).body, "OK");

  auto withToken = [&](const std::string& fieldsBeforeToken, const std::string& afterToken) {
    std::string text = fieldsBeforeToken + Token() + afterToken;
    return text;
  };
  auto pad = [](std::string text) {
    text += "|z=";
    while (text.size() % 5 != 0) text.push_back('0');
    return text;
  };
  const std::string sn = score_scheme::Shift(Utf8ToCp866("ИВАН"), score_scheme::kShift);
  const std::string sc = score_scheme::Shift(Utf8ToCp866("ТУЛА"), score_scheme::kShift);
  const std::string wrongKey = Packed(pad(withToken("type=0|name=" + sn + "|score=10|key=X|p=", "|add=" + sc)));
  const std::string controlByte = Packed(pad(withToken("type=0|name=" + score_scheme::Shift("A\x07", score_scheme::kShift) + "|score=10|key=G|p=", "|add=" + sc)));
  const std::string swapped = Packed(pad(withToken("type=0|score=10|name=" + sn + "|key=G|p=", "|add=" + sc)));
  const std::string type1 = Packed(pad(withToken("type=1|name=" + sn + "|score=10|key=G|p=", "|add=" + sc)));
  const std::string leadingZero = Packed(pad(withToken("type=0|name=" + sn + "|score=010|key=G|p=", "|add=" + sc)));
  std::string overPadded = withToken("type=0|name=" + sn + "|score=10|key=G|p=", "|add=" + sc) + "|z=";
  while (overPadded.size() % 5 != 0) overPadded.push_back('0');
  overPadded += "00000";
  std::string badPadding = pad(withToken("type=0|name=" + sn + "|score=10|key=G|p=", "|add=" + sc));
  if (badPadding.back() == '0') badPadding.back() = '1';
  const std::string unknownToken = Packed(pad("type=0|name=" + sn + "|score=10|key=G|p=00112233445566778899aabbccddeeff|add=" + sc));
  const std::string htmlName = Letters(500, "<ЬЭ>");  // '<' and '>' are fine, stored as text

  struct Case {
    const char* name;
    std::string letters;
    std::string answer;
  };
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
  ASSERT_EQ(after.size(), before.size() + 5);
  EXPECT_EQ(Cp866ToUtf8(after[0].name), "ПЕРВЫЙ");
  EXPECT_EQ(after[0].score, 700);
  bool sqlKept = false;
  for (const scores::Row& row : after) sqlKept = sqlKept || Cp866ToUtf8(row.name) == "'); DROP";
  EXPECT_TRUE(sqlKept);
}

TEST_P(ServiceTest, TokenExpiresAfterItsLifetime) {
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
  for (int i = 1; i <= 105; ++i) ASSERT_EQ(Upload(Letters(i * 10, "ИГРОК", "ЗЕМЛЯ"), "10.0.0." + std::to_string(i)).body, "OK");
  ASSERT_EQ(Upload(Letters(5000, "<Я&Ты>\"'", "ДОМ")).body, "OK");
  const scores::Reply page = service_->Handle(Query(score_scheme::kTableQuery), "10.0.0.1");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_EQ(page.body.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.body.find("</html>"), std::string::npos);
  EXPECT_NE(page.body.find("&lt;Я&amp;Ты&gt;&quot;&#39;"), std::string::npos);
  EXPECT_EQ(page.body.find("<Я"), std::string::npos);
  // The best first, the 100th row present, the 101st not.
  const std::size_t best = page.body.find(">5000<");
  const std::size_t next = page.body.find(">1050<");
  EXPECT_NE(best, std::string::npos);
  EXPECT_LT(best, next);
  std::size_t rows = 0;
  for (std::size_t at = page.body.find("<tr><td"); at != std::string::npos; at = page.body.find("<tr><td", at + 1)) ++rows;
  EXPECT_EQ(rows, 100u);
  // A score cell is followed by its date.
  EXPECT_NE(page.body.find(">70</td><td>20"), std::string::npos) << "place 100";
  EXPECT_EQ(page.body.find(">60</td><td>20"), std::string::npos) << "place 101 is left out";
}

TEST_P(ServiceTest, ScoresSurviveAReopen) {
  ASSERT_EQ(Upload(Letters(4321, "ОСТАЛСЯ")).body, "OK");
  Reopen();
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Rows(1)[0].score, 4321);
}

}  // namespace
}  // namespace servertest
