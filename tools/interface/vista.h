// The dark-fantasy landscape behind the menus, the loading picture and the
// farewell screen, and the game's title lettering.
#pragma once

#include <cairo.h>

// Sky, moon, far mountains, a castle on a crag, hills and a dead tree, over
// the whole w x h area. `light` below 1 darkens everything (0..1).
void PaintVista(cairo_t* cr, double w, double h, double light);
// "GRIMVALE" in gold display letters centred on (cx, midY), at most maxWidth wide.
void TitleWord(cairo_t* cr, double cx, double midY, double size, double maxWidth);
