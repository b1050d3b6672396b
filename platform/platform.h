// What differs between operating systems, in one place: the environment, the
// program's own path and arguments, starting programs and opening links,
// stop requests from the console, and the careful file operations the
// player's files are saved with. The game above this never includes an
// operating-system header. Every string is UTF-8; a path becomes the
// system's own form (wide characters on Windows) only inside the
// implementation, through PathFromUtf8.
//
// posix.cpp implements it for Linux, windows.cpp for Windows; CMake compiles
// exactly one of them. The policy built on top (which files, which names, which
// folder) lives with its callers and is the same everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// --- Paths ---------------------------------------------------------------------------
// A UTF-8 name as a path (on Windows the string constructor would read it in
// the ANSI code page and mangle every non-ASCII name).
std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

// --- Environment ---------------------------------------------------------------------
// The variable's value; nothing when it is not set.
std::optional<std::string> PlatformEnv(const char* name);
// The variable's value, "" when it is not set.
std::string PlatformEnvText(const char* name);
// Sets a variable for this process and the programs it starts.
bool PlatformSetEnv(const char* name, const std::string& value);
// Removes a variable from this process and the programs it starts.
bool PlatformUnsetEnv(const char* name);
// The user's home folder: $HOME, else the user database's entry
// (%USERPROFILE% on Windows); "" when there is none.
std::string PlatformHomeFolder();
// Windows' per-user roaming application data folder (%APPDATA%); "" on other
// systems, whose data folder follows the XDG rule.
std::string PlatformRoamingAppData();

// --- The program ------------------------------------------------------------------------
// The program's own executable file; "" when the system cannot say.
std::string PlatformExecutablePath();
// The arguments this process was started with, program name first (on
// Windows from the wide command line, so no name loses its letters).
std::vector<std::string> PlatformOwnArguments();
// A windowed program started from a console writes its messages (--help,
// --version, errors) there; elsewhere the standard streams stay as they are.
void PlatformUseParentConsole();
// Starts a program with these arguments (args[0] is its name as it sees it)
// and returns at once. `searchPath`: a bare name is looked up on the PATH.
bool PlatformStartProgram(const std::string& program, const std::vector<std::string>& args, bool searchPath);
// The relaunch: `program` run with `args` (argv[0] first) takes this
// process's place, so whatever started the game (a terminal, a launcher, a
// supervisor) still has it. POSIX: an exec, every descriptor above stderr
// closed by it; returns false only when it failed, and this process goes on
// with all it had. Windows cannot replace a process: the program starts beside
// this one (true when it did), and the caller ends this one.
bool PlatformReplaceProcess(const std::string& program, const std::vector<std::string>& args);
// A new folder of the system's temporary files that only this user can open,
// named `prefix` and a random part; "" when none could be made.
std::string PlatformMakeTempFolder(const std::string& prefix);
// Collects the programs started above that have ended (no zombies left).
void PlatformReapChildren();
// Opens a file or an address with the desktop's handler for it.
bool PlatformOpenWithDesktop(const std::string& target);
// Whether the machine shows a GPU to programs (a render node or a driver's
// device); false when nothing says so.
bool PlatformGpuDevicePresent();
// Hands the memory the process has freed back to the system.
void PlatformReturnFreedMemory();
// Zeroed pages straight from the system for a big block: `bytes` (a multiple
// of 2 MiB) on a 2 MiB boundary, marked for huge pages, so writing it costs one
// fault per 2 MiB instead of one per 4 KiB; null when the system has none.
// (Windows gives its allocation granularity and ordinary pages.)
void* PlatformMapBlock(std::size_t bytes);
// Gives back a block of PlatformMapBlock of that size.
void PlatformUnmapBlock(void* block, std::size_t bytes);
// How many bytes a block from malloc can hold.
std::size_t PlatformMallocUsableSize(void* p);
// The calling thread gives way to every other (background work).
void PlatformLowerThreadPriority();

// --- Stop requests ------------------------------------------------------------------------
// From now on Ctrl+C and a termination request (SIGINT and SIGTERM; on
// Windows Ctrl+C, Ctrl+Break and closing the console) only set a flag for the
// game loop; a second request ends the process at once.
void PlatformCatchStopRequests();
bool PlatformStopRequested();

// fopen for a UTF-8 name.
std::FILE* PlatformOpenFile(const std::string& path, const char* mode);

// --- Careful files --------------------------------------------------------------------
enum class FileReadStatus {
  Ok,            // bytes hold the whole file
  Missing,       // nothing under that name
  NotRegular,    // a folder, a named pipe, a device or a socket in its place
  TooLarge,      // more than the reader's limit
  NoPermission,  // the file is there but may not be read
  Failed,        // any other error of the system (see error)
};

struct FileReadResult {
  FileReadStatus status = FileReadStatus::Failed;
  std::vector<std::uint8_t> bytes;
  int error = 0;  // the system's error number of the failure, 0 when none
};

// Reads a whole regular file of at most maxBytes bytes. Never blocks: a named
// pipe or a device in the file's place is reported, not opened for waiting.
FileReadResult PlatformReadRegularFile(const std::string& path, std::size_t maxBytes);

// Creates `path`, which must not exist yet (never through a link), writes the
// bytes and flushes them to the disk. The new file takes the permissions of
// `permissionsOf` when that is a regular file. On failure the new file is
// removed and error says what failed.
bool PlatformWriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes,
                          const std::string& permissionsOf, std::string& error);
// Renames `from` over `to` in one step (an existing `to` is replaced, never
// missing for a moment) and makes the rename itself durable.
bool PlatformReplaceFile(const std::string& from, const std::string& to, std::string& error);

enum class MoveResult { Moved, NameTaken, Failed };
// Renames `from` to `to` unless `to` is taken.
MoveResult PlatformMoveNoReplace(const std::string& from, const std::string& to, std::string& error);
// Removes `path` when it is a regular file or a link (never a folder).
bool PlatformRemoveFileOrLink(const std::string& path);
// Removes `path` whatever it holds, ignoring errors (a leftover of ours).
void PlatformRemoveFile(const std::string& path);

// --- Small text helpers -----------------------------------------------------------------
// ASCII case folding only: the same on every system and in every locale.
bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b);
bool ContainsIgnoringAsciiCase(const std::string& text, const std::string& part);
