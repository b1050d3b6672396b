/*
 * Turns each parsed request into a Reply. Service::Handle routes by path and query, charges the
 * request to a per-address, per-minute counter kept both in this process and in the store, and
 * then calls the upload decoder, the recording taker, a page builder or a store reader. An upload
 * arrives as packed letters in the query; it is decoded into an Upload, checked against a token
 * the server signed, and added to the store. A later POST carrying the same token brings the
 * game's recording, which a bounded ReplayPool hands to the external verifier; a recording that
 * replays to the claimed score marks its score verified. Pages are HTML strings in Russian or
 * English, chosen by the query or by Accept-Language, with every player's text escaped.
 */
#include "server/score_server.h"

#include <arpa/inet.h>

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/cp866.h"
#include "online/score_scheme.h"
#include "server/verify.h"

namespace scores {

namespace {

// Always returns at least one part: "" gives {""}, "a||b" gives {"a", "", "b"}, and a trailing
// separator gives an empty last part. The parts are views into text, so text must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// This is a prefix match. The value is whatever follows the key and may be empty.
bool TakeField(std::string_view field, std::string_view key, std::string_view& value) {
  if (field.substr(0, key.size()) != key) return false;
  value = field.substr(key.size());
  return true;
}

// A name or a country as the game can type it: up to 10 printable code page
// 866 characters. Either may be empty: the record entry lets the player leave
// them blank (a new player's country is empty), and refusing would show that
// player "cannot reach the server" on every try.
bool GoodText(const std::string& text) {
  if (text.size() > score_scheme::kMaxTextLength) return false;
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    // Control bytes, DEL, and any byte the code page maps to no character are refused.
    if (b < 0x20 || b == 0x7F || Cp866ToCodePoint(b) == 0xFFFD) return false;
  }
  return true;
}

// At most 8 digits, so v cannot overflow before the kMaxScore check. No leading zeros, so each
// score has one spelling: "0" is accepted, "007" is refused.
bool ParseScore(std::string_view digits, std::int64_t& score) {
  if (digits.empty() || digits.size() > 8) return false;
  if (digits.size() > 1 && digits[0] == '0') return false;
  std::int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > score_scheme::kMaxScore) return false;
  score = v;
  return true;
}

// Only checks the shape, 1 to 64 lowercase hex digits, so "AB" is refused. The signer checks the
// signature later.
bool GoodToken(std::string_view token) {
  if (token.empty() || token.size() > 64) return false;
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// All five characters that are special in HTML are replaced. The result can go into element text
// or into an attribute quoted with either kind of quote.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// A calendar day in UTC. It matches the request log, which is also UTC.
std::string Date(std::int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

// Reply fields in order: status, content type, body, the note the front end logs, and a download
// file name. Errors carry neither of the last two.
Reply Error(int status, const std::string& reason) {
  return {status, "text/plain; charset=utf-8", "ERROR " + reason, "", ""};
}

}  // namespace

// Request lines are logged as printable ASCII only, and not too long: the
// target comes straight from the client.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 300)) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out.push_back(c);
    } else {
      char hex[5];
      // Each byte outside printable ASCII becomes the four characters \xHH. The five-byte buffer
      // holds them and the terminator.
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  // Only the first 300 input bytes are rendered, so a logged field is at most 1200 characters plus
  // the "..." mark.
  if (text.size() > 300) out += "...";
  return out;
}


// The checks run in a fixed order, and the first one that fails names the error. When this returns
// false, out may already be partly filled.
bool DecodeUpload(std::string_view letters, Upload& out, std::string& error) {
  const std::optional<std::string> payload = score_scheme::UnpackLetters(letters);
  if (!payload || payload->empty()) {
    error = "bad letters";
    return false;
  }
  const std::vector<std::string_view> fields = Split(*payload, '|');
  std::string_view type, name, score, key, token, country, padding;
  // The payload is exactly seven '|'-separated fields in this order, each with its own key. Only
  // type 0 is taken.
  if (fields.size() != 7 || !TakeField(fields[0], "type=", type) || !TakeField(fields[1], "name=", name) ||
      !TakeField(fields[2], "score=", score) || !TakeField(fields[3], "key=", key) ||
      !TakeField(fields[4], "p=", token) || !TakeField(fields[5], "add=", country) ||
      !TakeField(fields[6], "z=", padding) || type != "0") {
    error = "bad fields";
    return false;
  }
  // The z= zeros pad the payload to a multiple of five characters and must be exactly as many as
  // needed. For example, with 46 characters before the padding, 46 % 5 is 1, so four zeros are
  // required; with 45, the padding must be empty.
  const std::size_t unpadded = payload->size() - padding.size();
  const std::size_t needed = unpadded % 5 == 0 ? 0 : 5 - unpadded % 5;
  if (padding.size() != needed || padding.find_first_not_of('0') != std::string_view::npos) {
    error = "bad padding";
    return false;
  }
  if (key != std::string_view(&score_scheme::kKeyCode, 1)) {
    error = "bad key";
    return false;
  }
  if (!ParseScore(score, out.score)) {
    error = "bad score";
    return false;
  }
  // Name and country travel shifted by kShift and are shifted back before the text check.
  out.name = score_scheme::Shift(name, -score_scheme::kShift);
  if (!GoodText(out.name)) {
    error = "bad name";
    return false;
  }
  out.country = score_scheme::Shift(country, -score_scheme::kShift);
  if (!GoodText(out.country)) {
    error = "bad country";
    return false;
  }
  if (!GoodToken(token)) {
    error = "bad token";
    return false;
  }
  out.token = std::string(token);
  return true;
}

// --- Pages -------------------------------------------------------------------------------

namespace {

// Every text of the pages in both languages.
struct Texts {
  const char* lang;
  const char* tableTitle;
  const char* tableHeading;
  const char* place;
  const char* name;
  const char* country;
  const char* score;
  const char* date;
  const char* noScores;
  const char* other;      // the switch to the other language
  const char* otherCode;  // its "lang=" value
  const char* about;      // link to the landing page
  const char* landingTitle;
  const char* tagline;
  const char* story;
  const char* shotAlt;
  const char* getIt;
  const char* windows;
  const char* debian;
  const char* source;
  const char* soon;
  const char* topTen;
  const char* allScores;
  const char* verified;      // the mark's title
  const char* download;      // the recording's link
  const char* showAll;       // the switch to every score
  const char* showVerified;  // and back
};

// Filled in the order of Texts's fields, so a new field needs a value at the same place in both
// tables. Several entries, such as source, hold HTML and are inserted into the pages unescaped.
constexpr Texts kRussian = {
    "ru",
    "Grimvale — рекорды",
    "ТАБЛИЦА РЕКОРДОВ",
    "№",
    "ИМЯ",
    "СТРАНА",
    "РЕЗУЛЬТАТ",
    "ДАТА",
    "Пока здесь нет ни одного результата.",
    "English",
    "en",
    "Об игре",
    "Grimvale — игра",
    "Боевик с боковой прокруткой",
    "Одинокий рыцарь идёт на восток через сумрачную долину лавовых ям, деревушек и мёртвых деревьев. "
    "На земле его встречают гоблины и орки, в небе — крылатые твари, а каждый третий уровень кончается "
    "ареной с огромным чудовищем. Шесть видов оружия, арбалет и пять заклинаний; убитые враги прибавляют "
    "очки и жизнь. Лучший результат можно отправить сюда, в таблицу рекордов.",
    "Рыцарь на первом уровне",
    "ГДЕ ВЗЯТЬ",
    "Windows: zip-архив",
    "Debian и Ubuntu: пакет .deb",
    "Из исходников на Linux: <code>./scripts/play.sh</code> собирает и запускает игру одной командой",
    "скоро",
    "ЛУЧШАЯ ДЕСЯТКА",
    "Вся таблица рекордов",
    "Проверен: запись игры повторена сервером",
    "запись",
    "Все результаты, и непроверенные",
    "Только проверенные",
};

constexpr Texts kEnglish = {
    "en",
    "Grimvale — high scores",
    "HIGH SCORES",
    "#",
    "NAME",
    "COUNTRY",
    "SCORE",
    "DATE",
    "No scores here yet.",
    "Русский",
    "ru",
    "About the game",
    "Grimvale — the game",
    "A side-scrolling action game",
    "A lone knight walks east through a dusky valley of lava pits, hamlets and dead trees. Goblins and orks "
    "meet him on the ground, winged beasts in the sky, and every third level ends in an arena with a huge "
    "monster. Six weapons, a crossbow and five spells; every kill adds to the score and to the hero's life. "
    "The best score can be sent here, to the high-score table.",
    "The knight on the first level",
    "GET IT",
    "Windows: zip archive",
    "Debian and Ubuntu: .deb package",
    "From the source on Linux: <code>./scripts/play.sh</code> builds and starts the game in one command",
    "coming soon",
    "TOP TEN",
    "All high scores",
    "Verified: the server replayed the game's recording",
    "replay",
    "Every score, unverified too",
    "Verified scores only",
};

// Any Lang other than kEn gets the Russian texts.
const Texts& TextsFor(Lang lang) { return lang == Lang::kEn ? kEnglish : kRussian; }

// The head of every page, in the art direction's colours: a dusk sky behind a
// dark stone panel, the menu red and highlight purple on it.
std::string PageHead(const Texts& t, const char* title) {
  // The language code and title are inserted unescaped, and only constants from Texts are passed.
  // The head leaves main open; each page closes main, body and html itself.
  std::string html =
      std::string("<!DOCTYPE html>\n<html lang=\"") + t.lang + "\">\n<head>\n<meta charset=\"utf-8\">\n" +
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" + title +
      "</title>\n<style>\n"
      "html{min-height:100%;background:linear-gradient(#1d1b3a,#6b2f4a) fixed}\n"
      "body{margin:0;padding:32px 12px;font-family:'DejaVu Serif',Georgia,serif;color:rgb(255,51,51)}\n"
      "main{max-width:760px;margin:0 auto;background:linear-gradient(#2a2238,#15121f);"
      "border:6px solid #3a3f5c;border-radius:10px;box-shadow:0 0 0 3px #0b0910,0 0 28px #ff5a0055;"
      "padding:20px 28px}\n"
      "nav{text-align:right;font-size:15px}\n"
      "a{color:rgb(166,51,153)}a:hover{color:#ffd23a}\n"
      "h1{margin:0 0 4px;text-align:center;letter-spacing:4px;font-size:34px;"
      "color:#ffd23a;text-shadow:2px 2px 0 #0b0910,0 0 12px #ff5a00}\n"
      "h2{margin:22px 0 8px;color:rgb(166,51,153);letter-spacing:2px;font-size:20px}\n"
      "p.sub{margin:0 0 18px;text-align:center;color:rgb(166,51,153);letter-spacing:2px}\n"
      "p.story{line-height:1.5;font-size:17px}\n"
      "img.shot{display:block;width:100%;border:3px solid #3a3f5c;border-radius:6px;box-shadow:0 0 14px #ff5a0044}\n"
      "ul.get{line-height:1.7;font-size:17px}ul.get em{color:rgb(166,51,153)}\n"
      "code{color:#ffd23a}\n"
      "table{width:100%;border-collapse:collapse;font-size:18px}\n"
      "th{color:rgb(166,51,153);text-align:left;border-bottom:2px solid #3a3f5c;padding:6px 8px}\n"
      "td{padding:5px 8px;border-bottom:1px solid #2a2238}\n"
      "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}\n"
      "tr:nth-child(-n+3) td{color:#ffd23a}\n"
      "p.empty{text-align:center;font-size:20px}\n"
      "p.more{text-align:center}\n"
      "td.v{color:#5fd35f;text-align:center}td.v a{font-size:14px}\n"
      "</style>\n</head>\n<body>\n<main>\n";
  return html;
}

// A name or country as shown: escaped UTF-8, a dash for a blank one.
std::string Cell(const std::string& cp866) { return cp866.empty() ? "—" : HtmlEscape(Cp866ToUtf8(cp866)); }

// Places are numbered from 1 in the order given, so rows must arrive already ranked. The page's
// style colours the first three rows. Each verified row's link has the /demo/ID.demo form that
// Demo parses.
std::string ScoreTable(const std::vector<Row>& rows, const Texts& t) {
  if (rows.empty()) return std::string("<p class=\"empty\">") + t.noScores + "</p>\n";
  std::string html = std::string("<table>\n<thead><tr><th class=\"n\">") + t.place + "</th><th>" + t.name +
                     "</th><th>" + t.country + "</th><th class=\"n\">" + t.score + "</th><th>" + t.date +
                     "</th><th></th></tr></thead>\n<tbody>\n";
  int place = 0;
  for (const Row& row : rows) {
    // The row's id, for an operator who removes a score (--remove ID).
    const std::string id = std::to_string(row.id);
    std::string mark;
    if (row.verified) {
      mark = std::string("<span title=\"") + t.verified + "\">✔</span> <a href=\"/demo/" + id +
             ".demo\" download>" + t.download + "</a>";
    }
    html += "<tr data-id=\"" + id + "\"" + (row.verified ? " class=\"verified\"" : "") +
            "><td class=\"n\">" + std::to_string(++place) + "</td><td>" + Cell(row.name) + "</td><td>" +
            Cell(row.country) + "</td><td class=\"n\">" + std::to_string(row.score) + "</td><td>" + Date(row.time) +
            "</td><td class=\"v\">" + mark + "</td></tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

// Escaped because the result goes into an href: each '&' of the query becomes "&amp;". "&all"
// comes straight after the table query, which Handle accepts as its leading "all&".
std::string TableLink(const char* lang, bool all = false) {
  return HtmlEscape(std::string(score_scheme::kPath) + "?" + score_scheme::kTableQuery + (all ? "&all" : "") +
                    "&lang=" + lang);
}

}  // namespace

Lang PickLang(std::string_view acceptLanguage) {
  // The entry with the highest weight, the first of equal ones.
  double best = -1;
  std::string_view chosen;
  // The header is read only up to its first 512 characters.
  for (std::string_view entry : Split(acceptLanguage.substr(0, 512), ',')) {
    const std::size_t semicolon = entry.find(';');
    std::string_view tag = entry.substr(0, semicolon);
    while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
    while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
    double weight = 1;
    if (semicolon != std::string_view::npos) {
      std::string_view q = entry.substr(semicolon + 1);
      while (!q.empty() && q.front() == ' ') q.remove_prefix(1);
      // The weight is read from at most five characters after "q=". atof gives 0 for text it
      // cannot read. Because best starts at -1, even a lone entry weighted 0 can still be chosen.
      if (q.substr(0, 2) == "q=") weight = std::atof(std::string(q.substr(2, 5)).c_str());
    }
    // Only a strictly higher weight replaces the choice, which keeps the first of equals. For
    // example, "ru;q=0.8, en" picks "en", which has the implied weight 1.
    if (!tag.empty() && weight > best) {
      best = weight;
      chosen = tag;
    }
  }
  // The winning tag means English when it is "en" or begins with "en-", in either case. Anything
  // else, including "*" or a missing header, means Russian.
  const bool english = chosen.size() >= 2 && (chosen[0] | 0x20) == 'e' && (chosen[1] | 0x20) == 'n' &&
                       (chosen.size() == 2 || chosen[2] == '-');
  return english ? Lang::kEn : Lang::kRu;
}

std::string TablePage(const std::vector<Row>& rows, Lang lang, bool all) {
  const Texts& t = TextsFor(lang);
  std::string html = PageHead(t, t.tableTitle);
  // The link to the other language keeps the all setting. The link at the foot of the page flips
  // it.
  html += std::string("<nav><a href=\"/?lang=") + t.lang + "\">" + t.about + "</a> · <a href=\"" +
          TableLink(t.otherCode, all) + "\">" + t.other + "</a></nav>\n";
  html += std::string("<h1>GRIMVALE</h1>\n<p class=\"sub\">") + t.tableHeading + "</p>\n";
  html += ScoreTable(rows, t);
  html += std::string("<p class=\"more\"><a href=\"") + TableLink(t.lang, !all) + "\">" +
          (all ? t.showVerified : t.showAll) + "</a></p>\n";
  return html + "</main>\n</body>\n</html>\n";
}

// Landing passes up to ten verified rows here. The image appears only when a picture is loaded,
// and Handle serves it at /screenshot.png.
std::string LandingPage(const std::vector<Row>& best, bool screenshot, Lang lang) {
  const Texts& t = TextsFor(lang);
  std::string html = PageHead(t, t.landingTitle);
  html += std::string("<nav><a href=\"/?lang=") + t.otherCode + "\">" + t.other + "</a></nav>\n";
  html += std::string("<h1>GRIMVALE</h1>\n<p class=\"sub\">") + t.tagline + "</p>\n";
  if (screenshot) html += std::string("<img class=\"shot\" src=\"/screenshot.png\" alt=\"") + t.shotAlt + "\">\n";
  html += std::string("<p class=\"story\">") + t.story + "</p>\n";
  html += std::string("<h2>") + t.getIt + "</h2>\n<ul class=\"get\">\n<li>" + t.windows + " — <em>" + t.soon +
          "</em></li>\n<li>" + t.debian + " — <em>" + t.soon + "</em></li>\n<li>" + t.source + "</li>\n</ul>\n";
  html += std::string("<h2>") + t.topTen + "</h2>\n" + ScoreTable(best, t);
  html += std::string("<p class=\"more\"><a href=\"") + TableLink(t.lang) + "\">" + t.allScores + "</a></p>\n";
  return html + "</main>\n</body>\n</html>\n";
}

// --- Addresses ---------------------------------------------------------------------------

std::string ClientKey(const std::string& address) {
  // Text that does not parse as IPv6, such as an IPv4 address, is returned unchanged.
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return address;
  // A v4-mapped address is reduced to its IPv4 text, so one client counts the same over either
  // protocol.
  if (IN6_IS_ADDR_V4MAPPED(&v6)) {
    char v4[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, &v6.s6_addr[12], v4, sizeof v4) ? std::string(v4) : address;
  }
  // Any other IPv6 address has its low 64 bits zeroed and "/64" appended, so a whole /64 shares
  // one counter. For example, 2001:db8:0:0:1:2:3:4 becomes 2001:db8::/64.
  std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
  char text[INET6_ADDRSTRLEN];
  return inet_ntop(AF_INET6, &v6, text, sizeof text) ? std::string(text) + "/64" : address;
}

std::string HostForUrl(const std::string& address) {
  // An IPv6 literal is wrapped in brackets so that a port can follow it in a URL.
  return address.find(':') == std::string::npos ? address : "[" + address + "]";
}

// --- Service -----------------------------------------------------------------------------

namespace {

std::mutex errorLogMutex;

void LogError(const std::string& text) {
  // Worker threads may log at once; the mutex keeps each line whole.
  std::lock_guard lock(errorLogMutex);
  std::fprintf(stderr, "grimvale-scores: %s\n", text.c_str());
  std::fflush(stderr);
}

// The language a query asks for after the page's own query: "&lang=en" or
// "&lang=ru", else the browser's choice; false for anything else.
bool QueryLang(std::string_view rest, std::string_view acceptLanguage, Lang& lang) {
  // Only these exact forms are taken, so "lang=EN" or an extra parameter answers 400.
  if (rest.empty()) {
    lang = PickLang(acceptLanguage);
  } else if (rest == "lang=en") {
    lang = Lang::kEn;
  } else if (rest == "lang=ru") {
    lang = Lang::kRu;
  } else {
    return false;
  }
  return true;
}

// "%XX" escapes undone; false for a broken one.
bool PercentDecode(std::string_view text, std::string& out) {
  out.clear();
  // The digit value of a hex character, in either case, or -1 for anything else.
  auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Two characters must follow each '%': "%4" at the end is refused, "%41" is not. A '+' stays a
    // '+'. The decoded bytes are checked by the caller.
    if (i + 2 >= text.size()) return false;
    const int high = hex(text[i + 1]), low = hex(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

}  // namespace

// Replays recordings off the request threads: a bounded queue (a request
// finding it full is refused at once, never kept waiting) and a few workers,
// each running one grimvale-verify child at a time.
struct ReplayJob {
  // The score row that ClaimReplay returned for the token, and the recording's bytes, copied from
  // the request body.
  Row row;
  std::string recording;
};

class ReplayPool {
 public:
  using Job = ReplayJob;
  using Work = std::function<void(Job&)>;

  ReplayPool(int workers, std::size_t capacity, Work work) : capacity_(capacity), work_(std::move(work)) {
    // Workers start here and run Serve until the destructor.
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Serve(); });
  }
  // Workers finish the job in hand. Serve returns as soon as stop_ is set, so jobs still queued
  // are never run.
  ~ReplayPool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  // A place in the queue, taken before the recording is claimed so that a
  // full queue refuses without using up the upload's one recording.
  bool Reserve() {
    std::lock_guard lock(mutex_);
    // Reservations and queued jobs both count against capacity; running jobs do not. For example,
    // with capacity 4, three queued jobs and one reservation, the next request is refused.
    if (reserved_ + jobs_.size() >= capacity_) return false;
    ++reserved_;
    return true;
  }
  void Unreserve() {
    std::lock_guard lock(mutex_);
    --reserved_;
    // WaitIdle also waits for reservations to end, so it must be woken here.
    done_.notify_all();
  }
  void Submit(Job job) {
    {
      std::lock_guard lock(mutex_);
      // Submit turns a reservation into a queued job, so it must follow a successful Reserve.
      --reserved_;
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }
  bool WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, limit, [this] { return jobs_.empty() && running_ == 0 && reserved_ == 0; });
  }

 private:
  void Serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      ++running_;
      // The lock is dropped while a replay runs, so Reserve, Submit and WaitIdle never wait behind
      // a child process.
      lock.unlock();
      work_(job);
      lock.lock();
      --running_;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Job> jobs_;
  std::size_t reserved_ = 0;
  int running_ = 0;
  bool stop_ = false;
  std::size_t capacity_;
  Work work_;
  std::vector<std::thread> threads_;
};

Service::Service(const Config& config) : config_(config), store_(MakeStore(config.db, config.dbConnections)) {
  // Every rate window, token check and purge reads the clock through wallTime.
  wallTime = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  // Without a verifier there is no pool, and TakeRecording refuses recordings. Worker count and
  // queue size are raised to at least 1.
  if (!config_.verifier.empty()) {
    replays_ = std::make_unique<ReplayPool>(std::max(1, config_.replayWorkers), std::max<std::size_t>(1, config_.replayQueue),
                                            [this](ReplayJob& job) { Replay(job); });
  }
}

Service::~Service() = default;

// A service without a pool counts as idle.
bool Service::WaitForReplays(std::chrono::milliseconds limit) { return !replays_ || replays_->WaitIdle(limit); }

// One recording replayed: the score is verified only on the verifier's word,
// and every other outcome is logged with its reason.
void Service::Replay(ReplayJob& job) {
  verify::Claim claim;
  claim.name = job.row.name;
  claim.country = job.row.country;
  claim.score = job.row.score;
  verify::Limits limits;
  limits.recording.maxCompressed = config_.maxRecording;
  // The frame limit is overridden only when the config sets a positive one.
  if (config_.maxFrames > 0) limits.recording.maxFrames = config_.maxFrames;
  limits.cpuSeconds = config_.replayCpuSeconds;
  // Wall time is twice the CPU limit plus five seconds: 10 CPU seconds give 25000 ms.
  const auto wall = std::chrono::milliseconds(static_cast<std::int64_t>(config_.replayCpuSeconds * 2000) + 5000);
  const verify::Verdict verdict = verify::RunVerifier(config_.verifier, job.recording, claim, limits, wall, config_.gameDir);
  const std::string id = std::to_string(job.row.id);
  if (!verdict.verified) {
    LogError("score " + id + " unverified: " + Printable(verdict.reason) + " (replayed " +
             std::to_string(verdict.frames) + " frames to " + std::to_string(verdict.score) + ")");
    return;
  }
  std::string error;
  // The recording is stored only together with the verified mark, so Demo serves recordings of
  // verified scores only.
  if (!store_->SetVerified(job.row.id, job.recording, error)) {
    LogError("cannot mark score " + id + " verified: " + error);
    return;
  }
  // A success goes to stderr only when request logging is on.
  if (config_.log) LogError("score " + id + " verified (" + std::to_string(verdict.frames) + " frames)");
}

bool Service::Open(std::string& error) {
  // The store is opened first, then the signing secret is loaded.
  if (!store_->Open(error) || !signer_.LoadSecret(config_.secretFile, error)) return false;
  if (!config_.screenshot.empty()) {
    std::ifstream in(config_.screenshot, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    screenshot_ = bytes.str();
    // A missing or unreadable file leaves the stream failed. Bytes 1 to 3 must read "PNG", as in
    // every PNG signature.
    if (!in || screenshot_.compare(1, 3, "PNG") != 0) {
      error = "cannot read the picture " + config_.screenshot + " (a PNG file)";
      return false;
    }
  }
  return true;
}

Reply Service::Handle(const Request& request) {
  const std::string& target = request.target;
  // The length cap comes before anything else, even before rate limits.
  if (target.size() > config_.maxTarget) return Error(414, "request too long");
  const std::size_t question = target.find('?');
  const std::string_view path = std::string_view(target).substr(0, question);
  const std::string_view query =
      question == std::string::npos ? std::string_view() : std::string_view(target).substr(question + 1);
  Reply refusal;
  // The one request with a body: a recording that proves an upload.
  if (path == score_scheme::kReplayPath) {
    // The recording path is handled before the GET and HEAD check because it alone takes POST.
    if (request.method != "POST") return Error(405, "method not allowed");
    const std::string_view prefix = score_scheme::kReplayQuery;
    if (query.substr(0, prefix.size()) != prefix) return Error(400, "unknown query");
    return Allowed(Kind::kReplay, request.address, refusal) ? TakeRecording(query.substr(prefix.size()), request.body)
                                                            : refusal;
  }
  if (request.method != "GET" && request.method != "HEAD") return Error(405, "method not allowed");
  if (path == score_scheme::kPath) {
    // The version query must match exactly; the upload query is a prefix followed by the packed
    // letters.
    if (query == score_scheme::kVersionQuery) {
      return Allowed(Kind::kVersion, request.address, refusal) ? Version() : refusal;
    }
    const std::string_view upload = score_scheme::kUploadQuery;
    if (query.substr(0, upload.size()) == upload) {
      return Allowed(Kind::kUpload, request.address, refusal) ? Receive(query.substr(upload.size()), request.address)
                                                              : refusal;
    }
  }
  // Every other request counts as a page, even one that ends in 400 or 404.
  if (!Allowed(Kind::kPage, request.address, refusal)) return refusal;
  Lang lang = Lang::kRu;
  if (path == score_scheme::kPath) {
    const std::string_view table = score_scheme::kTableQuery;
    if (query.substr(0, table.size()) == table) {
      std::string_view rest = query.substr(table.size());
      // The table query must be followed by nothing or by '&', so a longer query name that merely
      // starts with it is refused.
      if (rest.empty() || rest[0] == '&') {
        if (!rest.empty()) rest.remove_prefix(1);
        // "all" anywhere among the rest, once; what remains names the language.
        bool all = false;
        // "all" is taken only first or last: "all&lang=en" and "lang=en&all" both leave "lang=en",
        // and a bare "all" leaves "", which means the browser's language.
        if (rest == "all" || rest.substr(0, 4) == "all&") {
          all = true;
          // min keeps a bare "all", only three characters, within range.
          rest.remove_prefix(std::min<std::size_t>(rest.size(), 4));
        } else if (rest.size() >= 4 && rest.substr(rest.size() - 4) == "&all") {
          all = true;
          rest.remove_suffix(4);
        }
        if (QueryLang(rest, request.acceptLanguage, lang)) return Table(lang, all);
      }
    }
    return Error(400, "unknown query");
  }
  if (path == "/") return QueryLang(query, request.acceptLanguage, lang) ? Landing(lang) : Error(400, "unknown query");
  // Without a loaded picture this path ends in 404.
  if (path == "/screenshot.png" && query.empty() && !screenshot_.empty()) {
    return {200, "image/png", screenshot_, "", ""};
  }
  if (path.substr(0, 6) == "/demo/" && query.empty()) return Demo(path.substr(6));
  if (path == "/healthz" && query.empty()) return Health();
  return Error(404, "not found");
}

// The recording of the upload that redeemed this token: taken once, answered
// at once, replayed later by the pool.
Reply Service::TakeRecording(std::string_view escapedToken, const std::string& body) {
  // The cheap checks come first; the store is touched only for a token that is well formed, signed
  // and unexpired.
  if (!replays_) return Error(503, "recordings are not checked here");
  if (body.empty()) return Error(400, "no recording");
  if (body.size() > config_.maxRecording) return Error(413, "recording too large");
  std::string token;
  if (!PercentDecode(escapedToken, token) || !GoodToken(token)) return Error(400, "bad token");
  std::string tokenId;
  std::int64_t expires = 0;
  if (!signer_.Check(token, wallTime(), config_.tokenLifetime, tokenId, expires)) return Error(400, "bad token");
  if (!replays_->Reserve()) return Error(503, "too many recordings waiting");
  Row row;
  std::string error;
  // ClaimReplay succeeds at most once per token. With no error text, the token has no upload or
  // its recording was already sent, which answers 409; with error text, the store failed.
  if (!store_->ClaimReplay(tokenId, row, error)) {
    replays_->Unreserve();
    if (!error.empty()) return StoreFailed("cannot take the recording", error);
    return Error(409, "no upload for this token, or its recording was sent");
  }
  const std::string id = std::to_string(row.id);
  replays_->Submit(ReplayJob{std::move(row), body});
  return {200, "text/plain; charset=utf-8", "OK", "recording of score " + id + " queued", ""};
}

// "/demo/ID.demo": a verified score's recording, as the game's own runner
// and --watch play it.
Reply Service::Demo(std::string_view name) {
  constexpr std::string_view kSuffix = ".demo";
  // At most 19 characters before ".demo" pass here, and the check below narrows that to 18 digits
  // with no leading zero. An 18-digit id always fits in int64, so id cannot overflow.
  if (name.size() <= kSuffix.size() || name.size() > 19 + kSuffix.size() ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return Error(404, "not found");
  }
  const std::string_view digits = name.substr(0, name.size() - kSuffix.size());
  std::int64_t id = 0;
  if (digits[0] == '0' || digits.size() > 18) return Error(404, "not found");
  for (char c : digits) {
    if (c < '0' || c > '9') return Error(404, "not found");
    id = id * 10 + (c - '0');
  }
  std::string bytes, error;
  // Recording returns a negative number on a store failure, 0 when there is no such recording, and
  // a positive number when bytes were found.
  const int found = store_->Recording(id, bytes, error);
  if (found < 0) return StoreFailed("cannot read a recording", error);
  if (found == 0) return Error(404, "not found");
  // The download name becomes the response's attachment file name.
  return {200, "application/octet-stream", std::move(bytes), "", "grimvale-" + std::to_string(id) + ".demo"};
}

bool Service::Allowed(Kind kind, const std::string& address, Reply& refusal) {
  const int limit = kind == Kind::kUpload    ? config_.uploadsPerMinute
                    : kind == Kind::kVersion ? config_.versionsPerMinute
                    : kind == Kind::kReplay  ? config_.replaysPerMinute
                                             : config_.pagesPerMinute;
  // A limit of zero or less turns counting off for that kind.
  if (limit <= 0) return true;
  const std::int64_t now = wallTime();
  PurgeNow();
  // Each kind has its own counter per client key. The minute number now / 60 makes fixed windows:
  // with a limit of 30, the 31st request in one minute gets 429, and counting starts over at the
  // next minute boundary.
  const std::string key = (kind == Kind::kUpload    ? "u "
                           : kind == Kind::kVersion ? "v "
                           : kind == Kind::kReplay  ? "r "
                                                    : "p ") +
                          ClientKey(address);
  // This process's own count first: over the limit here is over it
  // everywhere, and refused without a word to the database.
  if (local_.Hit(key, now / 60) > limit) {
    refusal = Error(429, kind == Kind::kUpload ? "too many uploads" : kind == Kind::kReplay ? "too many recordings" : "too many requests");
    return false;
  }
  std::string error;
  // The store's count is shared by every server using the same database. If it cannot be read, the
  // request is refused with 500 rather than let through.
  const std::int64_t count = store_->Hit(key, now / 60, error);
  if (count < 0) {
    refusal = StoreFailed("cannot count a request", error);
    return false;
  }
  if (count > limit) {
    refusal = Error(429, kind == Kind::kUpload ? "too many uploads" : kind == Kind::kReplay ? "too many recordings" : "too many requests");
    return false;
  }
  return true;
}

// Redeemed tokens and old counters are dropped once a minute, by whichever
// request comes first.
void Service::PurgeNow() {
  const std::int64_t now = wallTime();
  std::int64_t last = lastPurge_.load();
  // Purges run at most once a minute. If several threads arrive at once, compare_exchange lets
  // just one of them purge; the rest see last has changed and return.
  if (now - last < 60 || !lastPurge_.compare_exchange_strong(last, now)) return;
  std::string error;
  if (!store_->Purge(now, error)) LogError("cannot forget old tokens: " + error);
}

Reply Service::StoreFailed(const char* what, const std::string& cause) {
  // The cause goes only to the log; the client sees only what failed.
  LogError(std::string(what) + ": " + cause);
  return Error(500, what);
}

Reply Service::Version() {
  return {200, "text/plain; charset=utf-8",
          std::string("OK|") + score_scheme::kProduct + "|1.0|0|" + signer_.Issue(wallTime()) + "|", "", ""};
}

Reply Service::Receive(std::string_view letters, const std::string& address) {
  Upload upload;
  std::string error;
  if (!DecodeUpload(letters, upload, error)) return Error(400, error);
  const std::int64_t now = wallTime();
  std::string tokenId;
  std::int64_t expires = 0;
  // The token's signature and lifetime are checked here. Add then refuses a token id already used,
  // and both cases give the same answer.
  if (!signer_.Check(upload.token, now, config_.tokenLifetime, tokenId, expires)) return Error(400, "bad token");
  std::int64_t id = 0;
  switch (store_->Add(upload, now, address, tokenId, expires, id, error)) {
    case Store::Added::kStored:
      // The note is not sent to the client; the front end writes it to the request log.
      return {200, "text/plain; charset=utf-8", "OK",
              "stored as id " + std::to_string(id) + ": " + std::to_string(upload.score) + " by \"" +
                  Cp866ToUtf8(upload.name) + "\"",  // checked printable text
              ""};
    case Store::Added::kTokenUsed:
      return Error(400, "bad token");
    case Store::Added::kFailed:
      break;
  }
  return StoreFailed("cannot store", error);
}

// Only verified scores are ranked, unless the page asks for every score and
// the operator lets it.
Reply Service::Table(Lang lang, bool all) {
  std::vector<Row> rows;
  std::string error;
  // requireVerified overrides the page's request for every score. all is still passed on so the
  // page's links keep the state asked for.
  const bool verifiedOnly = !all || config_.requireVerified;
  if (!store_->Ranked(100, verifiedOnly, rows, error)) return StoreFailed("cannot read the scores", error);
  return {200, "text/html; charset=utf-8", TablePage(rows, lang, all), "", ""};
}

Reply Service::Landing(Lang lang) {
  std::vector<Row> rows;
  std::string error;
  // The landing page shows the ten best verified scores only, whatever the table page shows.
  if (!store_->Ranked(10, true, rows, error)) return StoreFailed("cannot read the scores", error);
  return {200, "text/html; charset=utf-8", LandingPage(rows, !screenshot_.empty(), lang), "", ""};
}

Reply Service::Health() {
  std::string error;
  // A failing store is logged and answered 503 with a bare reason, without the store's own error
  // text.
  if (!store_->Healthy(error)) {
    LogError("health check: " + error);
    return Error(503, "database");
  }
  return {200, "text/plain; charset=utf-8", "OK", "", ""};
}

}  // namespace scores
