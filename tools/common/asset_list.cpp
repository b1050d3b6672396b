#include "tools/common/asset_list.h"

#include <cmath>
#include <cstdio>

namespace {

void Pic(std::vector<AssetSpec>& out, const std::string& name, float sx, float sy) {
  out.push_back({name, AssetType::Picture, sx, sy});
}

// A big picture (a landscape plane, a full screen) saved at the size the game draws it.
void Plane(std::vector<AssetSpec>& out, const std::string& name, float sx, float sy) {
  out.push_back({name, AssetType::Picture, sx, sy, true});
}

// Frames first..last of a printf-style pattern with one %d.
void Frames(std::vector<AssetSpec>& out, const char* pattern, int first, int last, float sx, float sy) {
  for (int i = first; i <= last; ++i) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, i);
    Pic(out, buf, sx, sy);
  }
}

std::vector<AssetSpec> Build() {
  std::vector<AssetSpec> a;
  // Shared pictures made at engine init.
  a.push_back({"data\\sprite.x", AssetType::Mesh});
  // Full-screen pictures are saved at the screen's size: decoding them is most
  // of the time to the first menu frame.
  Plane(a, "data\\loading.png", 20, 15);
  Plane(a, "data\\background.png", 20, 15);
  Pic(a, "data\\gameover.png", 18, 8);
  Pic(a, "data\\cursor.png", 1, 1);
  a.push_back({"data\\_font\\Lezvie KK.wid", AssetType::Font});
  a.push_back({"data\\_fontl\\Arial.wid", AssetType::Font});

  // Landscape.
  Plane(a, "data\\ThirdPlane.png", 40, 15);
  Plane(a, "data\\SecondPlane.png", 40, 5);
  // The ground and the turf stay at the canvas size: their lava gaps are cut
  // on exact pixels.
  Pic(a, "data\\FirstPlane.png", 40, 1);
  Pic(a, "data\\Grass.png", 40, 0.5f);
  Pic(a, "data\\lava.png", 3, 0.5f);
  Pic(a, "data\\BigTree.png", 3, 8);
  Pic(a, "data\\SmallTree.png", 3, 6);
  Pic(a, "data\\Bush.png", 4, 3);
  Pic(a, "data\\house.png", 1, 1);

  // Hero: body 1 standing, 2..9 walk, 10..11 crouch, 12..14 death.
  Frames(a, "data\\hsr%d.png", 1, 14, 1, 2);
  Frames(a, "data\\hsl%d.png", 1, 14, 1, 2);
  // Hero weapons, five swing frames per side; the crossbow one per side.
  Frames(a, "data\\hcl%d.png", 1, 5, 1.3f, 1.3f);
  Frames(a, "data\\hcr%d.png", 1, 5, 1.3f, 1.3f);
  Frames(a, "data\\hswl%d.png", 1, 5, 1.3f, 1.3f);
  Frames(a, "data\\hswr%d.png", 1, 5, 1.3f, 1.3f);
  Frames(a, "data\\haxl%d.png", 1, 5, 1.8f, 1.8f);
  Frames(a, "data\\haxr%d.png", 1, 5, 1.8f, 1.8f);
  Frames(a, "data\\hhaml%d.png", 1, 5, 1.8f, 1.8f);
  Frames(a, "data\\hhamr%d.png", 1, 5, 1.8f, 1.8f);
  Frames(a, "data\\hbl%d.png", 1, 5, 1.8f, 1.8f);
  Frames(a, "data\\hbr%d.png", 1, 5, 1.8f, 1.8f);
  Frames(a, "data\\hlaxl%d.png", 1, 5, 1.8f, 1.8f);
  Frames(a, "data\\hlaxr%d.png", 1, 5, 1.8f, 1.8f);
  Pic(a, "data\\harbl.png", 1.8f, 1.8f);
  Pic(a, "data\\harbr.png", 1.8f, 1.8f);
  Pic(a, "data\\harbml.png", 1.8f, 1.8f);  // the bolt
  Pic(a, "data\\harbmr.png", 1.8f, 1.8f);

  // Heads-up display.
  Pic(a, "data\\interface.png", 20, 1.5f);
  Pic(a, "data\\bar.png", 4, 0.2f);

  // Effects.
  a.push_back({"data\\particle_clot.dds", AssetType::Particle});
  Pic(a, "data\\light1.png", 7.5f, 17);
  Pic(a, "data\\light2.png", 7.5f, 17);
  Frames(a, "data\\stone%d.png", 1, 3, 2, 2);

  // Walking enemies: body 1 standing, 2..9 walk; weapon 1..3 swing.
  struct Walker {
    const char* body;
    const char* weapon;
    float bx, by, w;
  };
  const Walker walkers[] = {
      {"g", "g", 1, 2, 1},              // goblin (its weapon sprite keeps a new sprite's scale 1)
      {"slo", "slo", 1.2f, 2.2f, 1.3f},  // weak ork
      {"o", "o", 1.4f, 2.4f, 1.6f},     // ork
      {"sio", "sio", 1.6f, 2.6f, 1.9f},  // strong ork
      {"l", "l", 2, 4, 2.5f},           // cannibal
      {"ogr", "ogr", 2, 4, 3},          // ogre
  };
  for (const auto& w : walkers) {
    const std::string b = std::string("data\\") + w.body;
    Frames(a, (b + "sl%d.png").c_str(), 1, 9, w.bx, w.by);
    Frames(a, (b + "sr%d.png").c_str(), 1, 9, w.bx, w.by);
    const std::string wp = std::string("data\\") + w.weapon;
    Frames(a, (wp + "wl%d.png").c_str(), 1, 3, w.w, w.w);
    Frames(a, (wp + "wr%d.png").c_str(), 1, 3, w.w, w.w);
  }

  // Flying enemies: wings 1..4 and a head per side; one missile for all.
  Frames(a, "data\\drml%d.png", 1, 4, 4, 2);
  Frames(a, "data\\drmr%d.png", 1, 4, 4, 2);
  Frames(a, "data\\frl%d.png", 1, 4, 2, 1);
  Frames(a, "data\\frr%d.png", 1, 4, 2, 1);
  Frames(a, "data\\dinosl%d.png", 1, 4, 4, 2);
  Frames(a, "data\\dinosr%d.png", 1, 4, 4, 2);
  Pic(a, "data\\drmhl.png", 1, 1);
  Pic(a, "data\\drmhr.png", 1, 1);
  Pic(a, "data\\frhl.png", 0.5f, 0.5f);
  Pic(a, "data\\frhr.png", 0.5f, 0.5f);
  Pic(a, "data\\dinohl.png", 1, 1);
  Pic(a, "data\\dinohr.png", 1, 1);
  Pic(a, "data\\drmm.png", 0.5f, 0.5f);

  // Bonuses.
  Pic(a, "data\\+100.png", 1, 1);
  Pic(a, "data\\+50l.png", 0.5f, 1);
  Pic(a, "data\\-50.png", 0.5f, 1);
  Pic(a, "data\\timeslower.png", 0.5f, 1);
  Pic(a, "data\\elixir.png", 0.5f, 1);
  a.push_back({"data\\particle_globe.dds", AssetType::Particle});

  // Obstacles.
  Pic(a, "data\\stub.png", 2, 1);
  Pic(a, "data\\lstone.png", 1, 1);
  Pic(a, "data\\bstone.png", 2, 2);
  Pic(a, "data\\drova.png", 1, 0.5f);
  Frames(a, "data\\fire%d.png", 1, 7, 1.2f, 1.2f);

  // Menus.
  for (const char* item : {"Start", "Options", "High", "Help", "Web", "Exit"}) {
    Pic(a, std::string("data\\PMM") + item + ".png", 10, 2);
    Pic(a, std::string("data\\AMM") + item + ".png", 10, 2);
  }
  Pic(a, "data\\Opt.png", 12, 12);
  Pic(a, "data\\High.png", 12, 12);
  Pic(a, "data\\Records.png", 12, 12);
  Pic(a, "data\\Help.png", 16, 12);
  Frames(a, "data\\over%d.png", 1, 9, 10, 7);
  Pic(a, "data\\Query.png", 8, 6);

  // Sounds and music.
  for (const char* s : {"sound\\mainmenuchg.WAV", "sound\\step.wav", "sound\\drinking.wav", "sound\\applause.wav",
                        "sound\\lightning.wav", "sound\\wind.wav", "sound\\allstop.wav", "sound\\money.wav",
                        "sound\\RRR.wav", "sound\\bad_bonus.wav", "sound\\metal_wep.wav", "sound\\bita.wav",
                        "sound\\goblin_die.wav", "sound\\cry.wav"}) {
    a.push_back({s, AssetType::Sound});
  }
  a.push_back({"sound\\1.xm", AssetType::Music});
  a.push_back({"sound\\2.xm", AssetType::Music});

  // Exit promotional screen and the shortcut files beside the program.
  a.push_back({"wdata\\config.ini", AssetType::Text});
  Pic(a, "wdata\\backdrop.png", 20, 15);
  Pic(a, "wdata\\more.png", 5, 1.5f);
  Pic(a, "wdata\\more_hover.png", 5, 1.5f);
  Pic(a, "wdata\\exit.png", 5, 1.5f);
  Pic(a, "wdata\\exit_hover.png", 5, 1.5f);
  Pic(a, "wdata\\exit_wait.png", 5, 1.5f);
  a.push_back({"wdata\\more.html", AssetType::Text});
  a.push_back({"moregames.url", AssetType::Text});
  a.push_back({"play.url", AssetType::Text});

  // The pictures that carry words again with English words, under "en\\",
  // read instead of the Russian ones when the game runs in English.
  std::vector<std::string> worded = {"data\\interface.png", "data\\loading.png", "data\\gameover.png",
                                     "data\\Opt.png",       "data\\High.png",    "data\\Records.png",
                                     "data\\Help.png",      "wdata\\backdrop.png", "wdata\\more.png",
                                     "wdata\\more_hover.png", "wdata\\exit.png",  "wdata\\exit_hover.png",
                                     "wdata\\exit_wait.png"};
  for (const char* item : {"Start", "Options", "High", "Help", "Web", "Exit"}) {
    worded.push_back(std::string("data\\PMM") + item + ".png");
    worded.push_back(std::string("data\\AMM") + item + ".png");
  }
  for (int i = 1; i <= 9; ++i) worded.push_back("data\\over" + std::to_string(i) + ".png");
  for (const std::string& name : worded) {
    for (const AssetSpec& entry : std::vector<AssetSpec>(a)) {
      if (entry.name == name) a.push_back({kEnglishFolder + std::string("\\") + name, entry.type, entry.scaleX, entry.scaleY});
    }
  }
  return a;
}

}  // namespace

const std::vector<AssetSpec>& AllAssets() {
  static const std::vector<AssetSpec> list = Build();
  return list;
}

std::string AssetPath(const std::string& gameName) {
  std::string p = gameName;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

int PaintWidth(const AssetSpec& asset) { return static_cast<int>(std::lround(asset.scaleX * 80.0f)); }
int PaintHeight(const AssetSpec& asset) { return static_cast<int>(std::lround(asset.scaleY * 80.0f)); }
int PictureWidth(const AssetSpec& asset) { return asset.atDrawnSize ? PaintWidth(asset) / 2 : PaintWidth(asset); }
int PictureHeight(const AssetSpec& asset) { return asset.atDrawnSize ? PaintHeight(asset) / 2 : PaintHeight(asset); }

const AssetSpec* FindAsset(const std::string& gameName) {
  for (const auto& s : AllAssets()) {
    if (s.name == gameName) return &s;
  }
  return nullptr;
}
