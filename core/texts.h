// The language of the game's texts, chosen once at start. Russian is the game's
// own: its texts are the code page 866 literals written where they are printed,
// and Tr gives them back unchanged. English replaces each of them through one
// table, and its pictures (menu buttons, panels, help pages) come from the "en"
// folder the generator draws beside "data".
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/cp866.h"

enum class Language { Russian, English };

// Sets the language for the rest of the run (before the engine starts, so the
// pictures are taken from the right folder).
void SetLanguage(Language language);
Language CurrentLanguage();
// "ru" or "en"; false for anything else.
bool ParseLanguage(std::string_view name, Language& out);
const char* LanguageName(Language language);
// The language asked for by GRIMVALE_LANG, Russian when unset or unknown.
Language LanguageFromEnvironment();

// The text to print for one of the game's own (code page 866) texts.
std::string Tr(std::string_view russian);
template <std::size_t N>
std::string Tr(const Cp866Text<N>& russian) {
  return Tr(russian.view());
}

struct TextPair {
  std::string_view russian;  // code page 866 bytes
  std::string_view english;  // ASCII
};
// Every translated text.
std::span<const TextPair> TextTable();
