/*
 * Russian texts are converted to code page 866 at compile time and paired with their English in
 * one constant table. Pairs turns that table into string views on first use. Tr returns its input
 * unchanged in Russian. In English it looks for an exact byte match and falls back to the Russian
 * bytes when no entry has one. SetLanguage also tells the host which picture overlay to use.
 */
#include "core/texts.h"

#include <array>
#include <cstdlib>

#include "core/cp866.h"
#include "engine/host.h"
#include "platform/platform.h"

namespace {

// Stays Russian until SetLanguage is called.
Language gLanguage = Language::Russian;

// One room size for every Russian text, so the whole table is one array.
constexpr std::size_t kRoom = 48;
// A throw inside a consteval call makes the call non-constant, so an oversized text fails the
// build. The check uses the converted length, one byte a letter. "НАСТРОЙКИ И РЕКОРДЫ НЕ
// СОХРАНЕНЫ" is 60 UTF-8 bytes but 32 converted, so it fits. The longest allowed text, 47 bytes,
// still leaves the value-initialised terminator at bytes[47].
template <std::size_t N>
consteval Cp866Text<kRoom> Ru(const char (&utf8)[N]) {
  const auto text = cp866_detail::Convert(utf8);
  if (text.length >= kRoom) throw "a text too long for the table";  // stops the compilation
  Cp866Text<kRoom> out{};
  for (std::size_t i = 0; i < text.length; ++i) out.bytes[i] = text.bytes[i];
  out.length = text.length;
  return out;
}

struct Entry {
  Cp866Text<kRoom> russian;
  const char* english;
};

// The English of every text the game prints. The dialog lines keep the
// Russian print positions, so each English line is about as long as the line
// it replaces.
constexpr Entry kTable[] = {
    // Heads-up display.
    {Ru("УРОВЕНЬ "), "LEVEL "},
    {Ru("П А У З А"), "P A U S E"},
    {Ru("Т"), "Q"},  // earthquake
    {Ru("М"), "L"},  // lightning
    {Ru("С"), "S"},  // all-stop
    {Ru("З"), "F"},  // frost cloud
    {Ru("К"), "R"},  // rolling stone
    // Play aids: a gain's notice, the elixir's daze.
    {Ru("НОВОЕ ОРУЖИЕ: "), "NEW WEAPON: "},
    {Ru("НОВОЕ ЗАКЛИНАНИЕ: "), "NEW SPELL: "},
    {Ru("ДУБИНА"), "CLUB"},
    {Ru("МЕЧ"), "SWORD"},
    {Ru("ТОПОР"), "AXE"},
    {Ru("МОЛОТ"), "HAMMER"},
    {Ru("БУЛАВА"), "MACE"},
    {Ru("СЕКИРА"), "GREAT AXE"},
    {Ru("АРБАЛЕТ"), "CROSSBOW"},
    {Ru("ЗЕМЛЕТРЯСЕНИЕ"), "EARTHQUAKE"},
    {Ru("МОЛНИЯ"), "LIGHTNING"},
    {Ru("ВСЕОБЩАЯ ОСТАНОВКА"), "ALL-STOP"},
    {Ru("ЛЕДЯНОЕ ОБЛАКО"), "FROST CLOUD"},
    {Ru("КАТЯЩИЙСЯ КАМЕНЬ"), "ROLLING STONE"},
    {Ru("ОГЛУШЕНИЕ"), "DAZED"},
    // Options.
    {Ru("РЕЖИМ: "), "MODE: "},
    {Ru("ОКНО"), "WIN"},
    {Ru("ЭКРАН"), "FULL"},
    {Ru("ЗВУК:"), "SOUND:"},
    {Ru("МУЗЫКА:"), "MUSIC:"},
    {Ru("ВКЛ"), "ON"},
    {Ru("ВЫКЛ"), "OFF"},
    {Ru("СТРАНА: "), "COUNTRY: "},
    {Ru("БОСС КЛАВИША: "), "BOSS KEY: "},
    {Ru("ПРИМЕНИТЬ"), "APPLY"},
    {Ru("ОТМЕНА"), "CANCEL"},
    // Records and record entry.
    {Ru("НАЗАД"), "BACK"},
    {Ru("ОЧИСТИТЬ РЕКОРДЫ"), "CLEAR RECORDS"},
    {Ru("ПОСМОТРЕТЬ РЕКОРДЫ НА САЙТЕ"), "SEE THE RECORDS ONLINE"},
    {Ru("ВАШ РЕЗУЛЬТАТ "), "YOUR SCORE "},
    {Ru("ВВЕДИТЕ СВОЕ ИМЯ:"), "ENTER YOUR NAME:"},
    {Ru("ВАША СТРАНА:"), "YOUR COUNTRY:"},
    // Help.
    {Ru("ПРЕДЫДУЩАЯ"), "PREVIOUS"},
    {Ru("СЛЕДУЮЩАЯ"), "NEXT"},
    // Dialogs.
    {Ru("ВЫЙТИ ИЗ ИГРЫ?"), "QUIT THE GAME?"},
    {Ru("ВЫЙТИ В МЕНЮ?"), "BACK TO MENU?"},
    {Ru("ОТПРАВИТЬ"), "SEND YOUR"},
    {Ru("РЕЗУЛЬТАТ"), "SCORE TO"},
    {Ru("НА СТРАНИЦУ"), "THE ONLINE"},
    {Ru("РЕКОРДОВ?"), "RECORDS?"},
    {Ru("ОЧИСТИТЬ"), "CLEAR THE"},
    {Ru("РЕКОРДЫ?"), "RECORDS?"},
    {Ru("ПОЖАЛУЙСТА"), "PLEASE"},
    {Ru("ПОДОЖДИТЕ..."), "WAIT..."},
    {Ru("НЕВОЗМОЖНО"), "CANNOT"},
    {Ru("ПОДКЛЮЧИТЬСЯ"), "CONNECT TO"},
    {Ru("К СЕРВЕРУ."), "THE SERVER."},
    {Ru("ПОВТОРИТЬ?"), "TRY AGAIN?"},
    {Ru("ДА"), "YES"},
    {Ru(" НЕТ"), " NO"},
    // The notice of a save that failed.
    {Ru("НАСТРОЙКИ И РЕКОРДЫ НЕ СОХРАНЕНЫ"), "SETTINGS AND RECORDS NOT SAVED"},
    {Ru("РЕКОРДЫ НЕ СОХРАНЕНЫ"), "RECORDS NOT SAVED"},
    {Ru("НАСТРОЙКИ НЕ СОХРАНЕНЫ"), "SETTINGS NOT SAVED"},
    {Ru("ИГРА НЕ СОХРАНЕНА"), "GAME NOT SAVED"},
};

// Built once and kept in a function-local static. The views point into kTable, which is a constant
// with static storage, so they never dangle.
const std::array<TextPair, std::size(kTable)>& Pairs() {
  static const auto pairs = [] {
    std::array<TextPair, std::size(kTable)> out{};
    for (std::size_t i = 0; i < std::size(kTable); ++i) out[i] = {kTable[i].russian.view(), kTable[i].english};
    return out;
  }();
  return pairs;
}

}  // namespace

// English names the "en" picture overlay to the host, and any other language passes an empty name.
void SetLanguage(Language language) {
  gLanguage = language;
  HostSetPictureOverlay(language == Language::English ? "en" : "");
}

Language CurrentLanguage() { return gLanguage; }

// On false, out is left untouched. LanguageFromEnvironment relies on this to keep its Russian
// default.
bool ParseLanguage(std::string_view name, Language& out) {
  if (name == "ru") {
    out = Language::Russian;
  } else if (name == "en") {
    out = Language::English;
  } else {
    return false;
  }
  return true;
}

// Every language other than English maps to "ru".
const char* LanguageName(Language language) { return language == Language::English ? "en" : "ru"; }

Language LanguageFromEnvironment() {
  Language language = Language::Russian;
  // When the variable is unset or holds an unknown name, language stays Russian.
  if (const auto value = PlatformEnv("GRIMVALE_LANG")) ParseLanguage(*value, language);
  return language;
}

// The scan is linear and compares whole strings. A caller must pass the table text alone, since
// "УРОВЕНЬ " plus a number matches nothing. The first matching entry wins.
std::string Tr(std::string_view russian) {
  if (gLanguage == Language::Russian) return std::string(russian);
  for (const TextPair& pair : Pairs()) {
    if (pair.russian == russian) return std::string(pair.english);
  }
  return std::string(russian);
}

std::span<const TextPair> TextTable() { return Pairs(); }
