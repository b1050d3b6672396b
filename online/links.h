// Everything the game opens outside itself goes through here: web shortcut
// files (".url"), the online table page and the exit screen's link files.
#pragma once

#include <string>

// The URL of a web shortcut's text: the value of its first "URL=" line (the
// key in any case, surrounding blanks and a trailing CR dropped); "" when none.
std::string ShortcutUrl(const std::string& text);
// The same of a shortcut file on disk; "" when it holds none or cannot be read.
std::string ShortcutFileUrl(const std::string& path);

// The text without the blanks (spaces, tabs, CR, LF) at either end.
std::string TrimBlanks(const std::string& text);

// Opens a link file of the game folder ("moregames.url", "play.url", an exit
// screen's link). A web shortcut opens its URL in the browser; any other file
// opens with the desktop's handler. Does nothing when the file does not exist.
// Returns true when the opener was started; a failure is one line on stderr.
bool OpenLink(const std::string& gameFileName);

// Opens a URL in the browser. Returns true when the opener was started; a
// failure is one line on stderr.
bool OpenUrl(const std::string& url);
