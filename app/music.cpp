#include "app/music.h"

#include "engine/music.h"
#include "core/globals.h"
#include "app/mainform.h"
#include "app/shell.h"
#include "data/settings.h"

std::uintptr_t MusicSong = 0;
int LastSongOrder = 0;

void TMainForm::PlayMusic(const std::string& track) {
  SyncWithHost();
  // With the music turned off a song already playing goes on: only the
  // options' Apply and the hide stop it.
  if (Settings.music == 0) return;
  LastSongOrder = 0;
  if (MusicSong != 0) SongFree(MusicSong);
  const std::string file = "sound\\" + track + ".xm";
  MusicSong = SongLoadFromFile(file.c_str());
  if (MusicSong != 0) SongPlay(MusicSong);
}

void TMainForm::StopMusic(const std::string& /*track: any call stops whatever plays*/) {
  SyncWithHost();
  if (MusicSong != 0) SongFree(MusicSong);
  MusicSong = 0;
}

// The library loops a module by itself but gives no end event; a return to
// order 0 after a later order means the song wrapped, and the right track is
// loaded again so it starts cleanly from its beginning.
void MusicWatch() {
  SyncWithHost();
  if (MusicSong == 0) return;
  const int order = SongGetOrder(MusicSong);
  if (order != 0) {
    LastSongOrder = order;
    return;
  }
  if (LastSongOrder == 0) return;
  if (Settings.music != 0) MainForm->PlayMusic(MenuMusic == 1 ? "1" : "2");
}
