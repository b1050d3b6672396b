#include "tools/generators.h"
#include "tools/interface/paint.h"
#include "tools/interface/parts.h"

void GenerateInterface(AssetWriter& out) {
  // Our engine's textured quad: every sprite is this unit square scaled.
  out.Text("data\\sprite.x", "GVMESH 1\nquad -0.8 -0.8 0.8 0.8\n");
  WriteFonts(out);
  DrawHud(out);
  DrawCursor(out);
  DrawTitleScreens(out);
  DrawMenuButtons(out);
  DrawPanels(out);
  DrawHelpPages(out);
  WriteExitScreenSet(out);
  // The same pictures with English words (those without words are shared).
  SetEnglishPass(true);
  DrawHud(out);
  DrawTitleScreens(out);
  DrawMenuButtons(out);
  DrawPanels(out);
  DrawHelpPages(out);
  DrawExitScreenPictures(out);
  SetEnglishPass(false);
}
