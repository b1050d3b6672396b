// The interface generator's pieces, one per family of pictures.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "online/score_scheme.h"

#include "tools/common/asset_writer.h"

void WriteFonts(AssetWriter& out);
void DrawHud(AssetWriter& out);
void DrawCursor(AssetWriter& out);
void DrawTitleScreens(AssetWriter& out);  // loading, menu background, game over
void DrawMenuButtons(AssetWriter& out);
void DrawPanels(AssetWriter& out);
void DrawHelpPages(AssetWriter& out);
void WriteExitScreenSet(AssetWriter& out);
// The exit screen's pictures alone (the English pass draws only these).
void DrawExitScreenPictures(AssetWriter& out);

enum class ButtonLook { Plain, Lit, Waiting };
// A dark stone slab filling (x0, y0)..(x1, y1) with a label in the display
// face; the lit look glows with a warm rim, the waiting one is dulled.
void PaintButton(cairo_t* cr, double x0, double y0, double x1, double y1, const std::string& label, ButtonLook look,
                 std::uint32_t seed, double labelSize);

// The game's page on the score server at the game's default address; the only
// address the shortcut files name (the game points them at its own setting).
inline const std::string kHomePageUrl = score_scheme::HomeUrl(score_scheme::kDefaultServer);

// The layout of the exit screen's configuration file, kept here so the test
// of its reader and the writer agree on one source.
std::string ExitScreenConfig();
