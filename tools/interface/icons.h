// Small drawn icons for the help pages, each centred on (x, y) within a box
// of about s pixels.
#pragma once

#include <cairo.h>

#include <string>

enum class Weapon { Club, Sword, Axe, Hammer, Mace, GreatAxe, Crossbow };
enum class Monster { Goblin, WeakOrk, Ork, StrongOrk, Cannibal, Ogre };
enum class Flyer { Rat, Dino, Dragon };
enum class Bonus { Score100, Life25, Minus50, TimeSlow, Elixir };
enum class Obstacle { Stub, Stone, Fire, Lava };

void DrawWeapon(cairo_t* cr, Weapon w, double x, double y, double s);
void DrawMonsterHead(cairo_t* cr, Monster m, double x, double y, double s);
void DrawFlyer(cairo_t* cr, Flyer f, double x, double y, double s);
void DrawBonus(cairo_t* cr, Bonus b, double x, double y, double s);
void DrawObstacle(cairo_t* cr, Obstacle o, double x, double y, double s);
// A spell's HUD letter on a round medallion.
void DrawSpellMedallion(cairo_t* cr, const std::string& letter, double x, double y, double s);
// A keyboard key with its name; returns the key's width.
double DrawKeycap(cairo_t* cr, const std::string& name, double left, double y, double h);
// A mouse with its left button lit (or none lit).
void DrawMouse(cairo_t* cr, double x, double y, double s, bool leftButton);
void DrawTrophy(cairo_t* cr, double x, double y, double s);
