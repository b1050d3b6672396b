// The frost cloud and the rolling stone: two spells that travel along the ground
// and hurt the walking enemies they touch.
#pragma once

#include <cstdint>

class TFroze {
 public:
  bool FacingRight = false;
  std::int32_t Steps = 0;
  std::int32_t X = 0, Y = 0;
  bool Finished = false;

  void Launch();
  void Step();
};

class TRollingStone {
 public:
  bool FacingRight = false;
  std::int32_t Steps = 0;
  std::int32_t X = 0, Y = 0;
  bool Finished = false;
  std::int32_t Picture = 1;  // which of Game->StoneTextures shows, 1..3

  void Launch();
  void Step();
};

// Hurts the first walking enemy (in list order) whose rectangle the 50-pixel
// square around (x, y) overlaps, or else the boss.
void HitFirstEnemyAround(std::int32_t x, std::int32_t y, std::int32_t damage);
