// The player's data folder: where the settings, the high-score table, the
// restart record, the level snapshot and the online settings live, apart from
// the game folder (which holds only what the asset generator made, and may be a
// read-only installed tree). The real game uses $XDG_DATA_HOME/grimvale/
// (~/.local/share/grimvale/ when unset) or the folder given with --data-dir;
// the headless runner and the tests leave it unset, and then the player files
// stay in the game folder's data/ as before.
#pragma once

#include <string>

// The folder the game would use: `option` (from --data-dir) when given, else
// on Windows `roamingAppData`\Grimvale (the player's roaming application
// data, %APPDATA%), else $XDG_DATA_HOME/grimvale when that is an absolute
// path, else $HOME/.local/share/grimvale. Empty when none of them is usable.
// A relative option is taken from the current folder.
std::string ChooseDataDir(const std::string& option, const char* xdgDataHome, const char* home,
                          const char* roamingAppData = nullptr);

// Sets the player data folder for this process (empty: the game folder).
void SetDataDir(const std::string& dir);
const std::string& DataDir();

// The path of a player file, given by its game name ("data\settings.dat",
// "data\records.dat", "data\boss.dat", the snapshot's "data\hero.dat" ...,
// "data\online.ini"): the file of that name in the data folder, or, with no
// data folder set, the file under the game folder (HostResolvePath).
std::string PlayerFilePath(const std::string& gameFileName);

// Creates the data folder when missing. On the first start, when the folder
// did not exist or was empty, settings and records left in the game folder's
// data/ by an older build are copied over (never over an existing file; the
// originals stay where they are). Returns false when the folder cannot be made.
bool PrepareDataDir();
