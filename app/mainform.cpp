#include "app/mainform.h"

#include <filesystem>

#include "engine/host.h"
#include "core/globals.h"
#include "app/input.h"
#include "app/launch.h"
#include "app/music.h"
#include "app/shell.h"
#include "data/data_dir.h"
#include "data/restart.h"
#include "data/settings.h"
#include "world/snapshot.h"
#include "online/links.h"
#include "online/online_settings.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "menus/save_notice.h"
#include "promo/share.h"
#include "world/effects.h"
#include "world/feedback.h"
#include "world/game.h"

namespace {

// A static form, so game code and tests can always reach MainForm.
TMainForm gMainForm;

constexpr int kTimerIntervalMs[8] = {0, 100, 100, 100, 100, 2000, 1000, 2000};

// A disabled-forever timer whose presence tells that our timers still belong
// to the current host set-up (the host forgets every timer when it is set up
// again). Its interval is far beyond any run.
constexpr int kSentinelIntervalMs = 1 << 30;
int gSentinelTimer = 0;

bool gActivatedOnce = false;

void CreateTimers() {
  TMainForm& form = *MainForm;
  gSentinelTimer = HostTimerCreate(kSentinelIntervalMs, [] {});
  HostTimerSetEnabled(gSentinelTimer, true);
  form.Timers[1] = HostTimerCreate(kTimerIntervalMs[1], [] { MainForm->Timer1Timer(); });
  form.Timers[2] = HostTimerCreate(kTimerIntervalMs[2], [] { MainForm->Timer2Timer(); });
  form.Timers[3] = HostTimerCreate(kTimerIntervalMs[3], [] { MainForm->Timer3Timer(); });
  form.Timers[4] = HostTimerCreate(kTimerIntervalMs[4], [] { MainForm->Timer4Timer(); });
  form.Timers[5] = HostTimerCreate(kTimerIntervalMs[5], [] { MainForm->Timer5Timer(); });
  form.Timers[6] = HostTimerCreate(kTimerIntervalMs[6], [] { MainForm->Timer6Timer(); });
  form.Timers[7] = HostTimerCreate(kTimerIntervalMs[7], [] { MainForm->Timer7Timer(); });
  for (int i = 1; i <= 7; ++i) HostTimerSetEnabled(form.Timers[i], false);
}

// The online services: the score server's address is read with the form's
// creation; the upload thread object lives for the whole process.
void CreateOnlineClient() { LoadOnlineSettings(); }
void CreateUploadThread() {}

EngineHooks FormEngineHooks() {
  EngineHooks hooks;
  hooks.onInit = [] { MainForm->ThreeImpactInit(); };
  hooks.onRun = [] { MainForm->ThreeImpactRun(); };
  hooks.onExit = [] { MainForm->ThreeImpactExit(); };
  return hooks;
}

// Starts the engine on the window or full screen, as the live window flag says.
void StartFormEngine(bool centre) {
  const bool windowed = Settings.windowMode != 0;
  if (!windowed) {
    StartEngine(false, FormEngineHooks());
    return;
  }
  HostRect window = HostWindowRect();
  if (centre) {
    const HostRect screen = HostScreenRect();
    window.left = screen.width / 2 - window.width / 2;
    window.top = screen.height / 2 - window.height / 2;
    HostSetWindowPosition(window.left, window.top);
  }
  StartEngine(true, FormEngineHooks());
  window = HostWindowRect();
  HostSetSystemPointer(window.left + window.width / 2, window.top + window.height / 2);
  TakePointerAsStill(window.left + window.width / 2, window.top + window.height / 2);
  iWindowsMouseHide(-1);
}

void DrawLoadingPicture() { iSpriteRender(LoadingSprite, -1); }

// The states of a level whose screen has nothing to point at: the level start
// hides the pointer, and only a question or the record entry shows it again.
bool PointerHiddenOverLevel(std::uint8_t state) {
  switch (state) {
    case gsPlaying:
    case gsPaused:
    case gsLevelComplete:
    case gsLevelStart:
    case gsHeroDying:
    case gsGameOver:
      return true;
    default:
      return false;
  }
}

// Puts a new picture on the sprite by the swap pair, from the picture it shows.
void ShowPicture(iHandle sprite, iHandle shown, iHandle picture) {
  iSpriteTextureSwap(sprite, shown);
  iSpriteTextureSwap(sprite, picture);
}

void DeathAnimationStep(GameTime now) {
  THero* hero = Game->Hero.get();
  if (hero == nullptr) return;
  if (!(now - DeathStepTime > 0.3L)) return;
  DeathStepTime = now;
  if (hero->FacingRight && hero->BodyFrame <= 13) {
    const std::uint8_t shown = hero->BodyFrame;
    ++hero->BodyFrame;
    if (hero->BodyFrame == 13) iSpriteScaleSet(hero->BodySprite, {2, 2});
    ShowPicture(hero->BodySprite, hero->BodyRight[shown], hero->BodyRight[hero->BodyFrame]);
  }
  if (!hero->FacingRight && hero->BodyFrame <= 12) {
    const std::uint8_t shown = hero->BodyFrame;
    ++hero->BodyFrame;
    if (hero->BodyFrame == 13) iSpriteScaleSet(hero->BodySprite, {2, 2});
    ShowPicture(hero->BodySprite, hero->BodyLeft[shown], hero->BodyLeft[hero->BodyFrame]);
  }
}

void PlayingFrame() {
  Game->Hero->Update();
  // Indexed loops: an update may add to the lists (souls, missiles) but the
  // dead are removed only by the world update.
  Game->IndexFirstPlaneThings();
  for (std::size_t i = 0; i < Game->GroundEnemies.size(); ++i) {
    if (!Game->GroundEnemies[i]->Dead) Game->GroundEnemies[i]->Update();
  }
  Game->DropFirstPlaneIndex();
  for (std::size_t i = 0; i < Game->AirEnemies.size(); ++i) {
    if (!Game->AirEnemies[i]->Dead) Game->AirEnemies[i]->Update();
  }
  if (Game->Boss) Game->Boss->Update();
  Game->RunEffectClocks();
  Game->UpdateWorld();
  if (Game->Froze) {
    if (Game->Froze->Finished) {
      Game->Froze.reset();
    } else {
      Game->Froze->Step();
    }
  }
  if (Game->RollingStone) {
    if (Game->RollingStone->Finished) {
      Game->RollingStone.reset();
      iSpriteHide(Game->StoneSprite);
    } else {
      Game->RollingStone->Step();
    }
  }
}

// After a relaunch into a state with a level: the level is built and the
// snapshot put on it. A faulty snapshot leaves no half-restored level: the run
// starts on the main menu. A level that had just ended goes on with the next.
void RestoreLevel() {
  if (!InPlayingStates(GameState)) return;
  Game->BuildLevel();
  if (!LoadSnapshot()) {
    Game->ClearLevel();
    Game->HideGameSprites();
    GameState = gsMainMenu;
    MenuMusic = 1;
    return;
  }
  // A frozen level stays frozen from now: its clocks were all set just now.
  PauseStart = iSystemTimer();
  if (GameState == gsLevelComplete) {
    Game->ClearLevel();
    Game->StartLevel();
    GameState = gsPlaying;
  }
}

// The game-over picture over the restored level, the hero lying as the death
// animation leaves him, and Timer7 armed again: the new copy has no death
// timers of its own running.
void ResumeGameOver() {
  THero* hero = Game->Hero.get();
  if (hero) {
    iSpriteHide(hero->WeaponSprite);
    iSpriteScaleSet(hero->BodySprite, {2, 2});
    ShowPicture(hero->BodySprite, hero->BodyRight[hero->BodyFrame], hero->BodyRight[14]);
    hero->BodyFrame = 14;
  }
  iSpriteShow(GameOverSprite);
  MainForm->SetTimerEnabled(7, true);
}

}  // namespace

TMainForm* MainForm = &gMainForm;
TProgram* Program = &gMainForm;

bool SyncWithHost() {
  if (gSentinelTimer != 0 && HostTimerEnabled(gSentinelTimer)) return false;
  // The host freed its songs with its timers: forget the handles, make the
  // timers again (all disabled).
  MusicSong = 0;
  LastSongOrder = 0;
  CreateTimers();
  return true;
}

void TMainForm::SetTimerEnabled(int timer, bool enabled) {
  if (timer < 1 || timer > 7) return;
  SyncWithHost();
  HostTimerSetEnabled(Timers[timer], enabled);
}

bool TMainForm::TimerEnabled(int timer) const {
  if (timer < 1 || timer > 7) return false;
  SyncWithHost();
  return HostTimerEnabled(Timers[timer]);
}

void TMainForm::FormCreate() {
  SyncWithHost();
  CreateOnlineClient();
  CreateUploadThread();
  HideMuted = false;
  RandomSeedFromClock();
  MenuMusic = 1;
  LoadStartupFiles();
  // The six menu objects and the level object are static instances; only
  // their fresh state is set here.
  Game->Ready = false;
  gActivatedOnce = false;
  InstallWindowEvents();
  if (!RestoredRun()) {
    GameState = gsMainMenu;
    StartFormEngine(true);
    PlayMusic("1");
    return;
  }
  if (RestartRecord[0] == 0) {
    HostSetWindowState(WindowState::Minimized);
  } else {
    StartFormEngine(true);
  }
  // Each page opens once: a later relaunch of this copy must not reopen it.
  if (RestartRecord[kMoreGamesByte] != 0) OpenLink("moregames.url");
  if (RestartRecord[kRecordsPageByte] != 0) OpenUrl(ScoreTableUrl());
  RestartRecord[kMoreGamesByte] = 0;
  RestartRecord[kRecordsPageByte] = 0;
}

void TMainForm::FormActivate() {
  if (!RestoredRun()) return;
  // A copy that started at once is already showing its restored screen (and
  // may have moved on, from a level's end to the next level): a second engine
  // start would load the snapshot over it.
  if (!EngineRunning()) StartFormEngine(false);
  // The track of the screen that came back: a restored level plays the game's.
  PlayMusic(MenuMusic == 1 ? "1" : "2");
}

void TMainForm::ApplicationEvents1Activate() {
  if (Settings.windowMode != 0) HostSetWindowState(WindowState::Normal);
  // The form itself becomes active once, at the program's first activation.
  if (!gActivatedOnce) {
    gActivatedOnce = true;
    FormActivate();
  }
}

// The engine stops on the exit screen only to end the program: nothing would
// close the window otherwise.
void TMainForm::ThreeImpactExit() {
  if (GameState == gsExitScreen) HostCloseMainWindow();
}

void TMainForm::ThreeImpactInit() {
  iEscEnable(0);
  Camera = iCameraCreate(0, 0, 1, 1);
  iCameraLocationSet(Camera, {0, 0, -10});
  iCameraFovSet(Camera, 45);

  LoadingSprite = iSpriteCreate(kSpriteMesh, Camera);
  iSpriteTextureSwap(LoadingSprite, iTextureCreate("data\\loading.png"));
  iSpriteScaleSet(LoadingSprite, {20, 15});
  iSpritePrioritySet(LoadingSprite, 1);
  iSpriteShow(LoadingSprite);
  DrawLoadingPicture();

  BackgroundSprite = MakeSprite(kSpriteMesh, "data\\background.png", {1, 1});
  iSpriteScaleSet(BackgroundSprite, {20, 15});
  iSpritePrioritySet(BackgroundSprite, 2);

  GameOverSprite = MakeSprite(kSpriteMesh, "data\\gameover.png", {1, 1});
  iSpriteScaleSet(GameOverSprite, {18, 8});
  iSpriteLocationSet(GameOverSprite, {0, 0});

  DrawLoadingPicture();
  RestoreLevel();
  DrawLoadingPicture();

  MainMenu->Create();
  HelpMenu->Create();
  QueryDialog->Create();
  RecordsMenu->Create();
  OptionsMenu->Create();
  RecordEntry->Create();
  DrawLoadingPicture();

  MainFont = iFontCreate("data\\_font\\Lezvie KK.wid", Camera);
  ArialFont = iFontCreate("data\\_fontl\\Arial.wid", Camera);
  DrawLoadingPicture();

  CursorSprite = MakeSprite(kSpriteMesh, "data\\cursor.png", {1, 1});
  iMouseReset({0.5f, 0.5f});

  if (GameState == gsOptions || GameState == gsOptionsEditCountry || GameState == gsOptionsCaptureKey) {
    WorkSettings = Settings;
  }

  switch (GameState) {
    case gsMainMenu:
      MainMenu->Show();
      break;
    case gsOptions:
    case gsOptionsEditCountry:
    case gsOptionsCaptureKey:
      OptionsMenu->Show();
      break;
    case gsHelp:
      HelpMenu->Show();
      break;
    case gsQuitConfirm:
    case gsClearRecordsConfirm:
    case gsSendScoreConfirm:
    case gsSendFailed:
      QueryDialog->Show();
      break;
    case gsRecords:
      RecordsMenu->Show();
      break;
    case gsRecordEntry:
    case gsRecordEntryName:
    case gsRecordEntryCountry:
      // The snapshot carries the name only; the country comes from the live
      // settings as when the entry opened, and goes into them only when the
      // player submits the entry.
      RecordEntry->EntryCountry = Settings.country.str().substr(0, 10);
      RecordEntry->Show();
      break;
    default:
      break;
  }

  if (GameState == gsPlaying || GameState == gsPaused || GameState == gsLeaveGameConfirm ||
      GameState == gsLevelStart || GameState == gsGameOver) {
    if (GameState == gsLeaveGameConfirm) QueryDialog->Show();
    if (GameState == gsLevelStart) {
      Game->StartLevel();
      GameState = gsPlaying;
    }
    Game->BuildGrass();
    for (std::size_t i = 0; i < Game->FirstPlaneSprites.size() && i < Game->GrassSprites.size(); ++i) {
      const iVector2 at = iSpriteLocation(Game->FirstPlaneSprites[i]);
      iSpriteLocationSet(Game->GrassSprites[i], {at.x, -11.2f});
    }
    Game->ShowGameSprites();
    if (GameState == gsGameOver) ResumeGameOver();
  }

  DrawLoadingPicture();
  if (MenuMusic == 1) iSpriteShow(BackgroundSprite);
  iSpriteLocationSet(CursorSprite, {0.5f, 0.5f});
  iSpriteShow(CursorSprite);
  iSpritePrioritySet(CursorSprite, 1);
  // A level in play, or frozen without a question over it, shows no pointer,
  // as when it started from the menu.
  if (PointerHiddenOverLevel(GameState)) iSpriteHide(CursorSprite);

  LoadSharedSounds();

  iSpriteHide(LoadingSprite);
}

void TMainForm::ThreeImpactRun() {
  // 1. The exit screen runs alone. A copy that never made one (restarted in
  // this state) has nothing to show and ends.
  if (GameState == gsExitScreen) {
    if (!ExitScreen) {
      iExit();
      return;
    }
    ExitScreen->Update();
    ExitScreen->Draw();
    return;
  }
  // A finished score upload is taken up here, between frames, on this thread.
  FinishScoreUpload();
  // 2.
  const GameTime now = iSystemTimer();
  // 3. Walk stop: the walk key's last press is long past and the walk cycle is
  // back at its standing frame.
  if (GameState == gsPlaying && Game->Hero && WalkPressed && now - WalkPressTime > 0.36L &&
      Game->Hero->BodyFrame == 9) {
    WalkPressed = false;
    Game->Hero->StopWalking();
  }
  // 4.
  HandleKeyboard();
  HandlePointerMove();
  HandleMouseButtons();
  // 5. Screens.
  if (GameState == gsHelp) HelpMenu->Draw();
  if (GameState == gsQuitConfirm || GameState == gsClearRecordsConfirm || GameState == gsLeaveGameConfirm ||
      GameState == gsSendScoreConfirm || GameState == gsSendFailed || GameState == gsSendingScore) {
    QueryDialog->Draw();
  }
  if (GameState == gsRecords) RecordsMenu->Draw();
  if (GameState == gsOptions || GameState == gsOptionsEditCountry || GameState == gsOptionsCaptureKey) {
    OptionsMenu->Draw();
  }
  if (GameState == gsRecordEntry || GameState == gsRecordEntryCountry || GameState == gsRecordEntryName) {
    RecordEntry->Draw();
  }
  if (GameState == gsMainMenu) MainMenu->FadeStep();
  DrawSaveNotice();
  // 6.
  if (GameState == gsPlaying && Game->Hero) PlayingFrame();
  // 7. Heads-up display.
  if (GameState == gsLevelComplete) Game->DrawLevelBanner();
  if (GameState == gsPaused) Game->DrawPauseText();
  if (GameState == gsPlaying || GameState == gsPaused || GameState == gsLeaveGameConfirm) Game->DrawHudLine();
  FeedbackFrame();
  // 8.
  if (GameState == gsHeroDying) DeathAnimationStep(now);
  // 9.
  if (GameState == gsLevelStart) {
    Game->StartLevel();
    GameState = gsPlaying;
  }
  // 10.
  MusicWatch();
  // 11.
  RestoreSoundAfterHide();
}

void TMainForm::Timer1Timer() { RelaunchNow(1); }

void TMainForm::Timer2Timer() { RelaunchNow(2); }

void TMainForm::Timer3Timer() { HostCloseMainWindow(); }

void TMainForm::Timer4Timer() { RelaunchNow(4); }

void TMainForm::Timer5Timer() {
  iSpriteShow(LoadingSprite);
  iSpriteRender(LoadingSprite, -1);
  GameState = gsLevelStart;
  ScreenChangedByTimer();
  SetTimerEnabled(5, false);
}

void TMainForm::Timer6Timer() {
  SetTimerEnabled(7, true);
  GameState = gsGameOver;
  ScreenChangedByTimer();
  SetTimerEnabled(6, false);
}

void TMainForm::Timer7Timer() {
  EndGameOver();
  ScreenChangedByTimer();
}

bool TMainForm::RelaunchPending() const { return TimerEnabled(1) || TimerEnabled(2) || TimerEnabled(4); }

void TMainForm::RelaunchForPage(int linkByte) { ::RelaunchForPage(linkByte); }

void TMainForm::ResumeAfterPause() { ShiftGameTimes(iSystemTimer() - PauseStart); }

PointerPos TMainForm::ReadPointer() { return ::ReadPointer(); }

void TMainForm::Interrupt(int kind) {
  if (kind < 1 || kind > 4) return;
  if (kind != 3 && RelaunchPending()) return;
  // The program is already ending: "play.url" opened once is enough.
  if (kind == 3 && TimerEnabled(3)) return;
  SetTimerEnabled(kind, true);
  if (kind == 3) OpenLink("play.url");
}

void EndGameOver() {
  iSpriteHide(GameOverSprite);
  if (!SearchNewRecord()) {
    Game->HideGameSprites();
    Game->ResetGame();
    GameState = gsMainMenu;
    MainMenu->Show();
    MenuMusic = 1;
    MainForm->StopMusic("2");
    MainForm->PlayMusic("1");
  }
  MainForm->SetTimerEnabled(7, false);
  iSpriteShow(CursorSprite);
}

int GrimvaleMain() {
  HostOptions options;  // game folder: beside the executable, or the installed share/grimvale
  LaunchAdjustHost(options);
  HostInit(options);
  if (!PrepareDataDir()) {
    HostShutdown();
    return 1;
  }
  HostSetWindowTitle("Grimvale");
  MainForm->FormCreate();
  LaunchStarted();
  HostMessageLoop();
  // A watched run relaunches in this process, as the headless runner's does.
  while (HostTakeRelaunchRequest() && LaunchWatchRelaunched()) HostMessageLoop();
  RunEnding();
  HostShutdown();
  return 0;
}

void RunEnding() {
  // Once per process: a relaunch that started its new copy beside this one
  // ends the run before the message loop does.
  static bool ended = false;
  if (ended) return;
  ended = true;
  LaunchEnded();
  // Whatever ends the run (a quit or a relaunch), the companion program runs
  // afterwards when it is installed beside the game.
  std::error_code ec;
  if (std::filesystem::exists("fscommand/wgame.exe", ec)) HostShellOpen("fscommand/wgame.exe");
}
