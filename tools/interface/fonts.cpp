#include "tools/interface/parts.h"
#include "tools/interface/wid_font.h"

void WriteFonts(AssetWriter& out) {
  // The display face is as tall as the cell holds with the accents of Й and
  // Ё above and the tails of Д, Щ and у below, so the small prints (the
  // records screen's buttons, the help's page words, the spell letter) keep
  // capitals of a readable height; across it is squeezed so capitals still
  // advance about half the cell height: the records lines and the long labels
  // under the tables must fit their panels at the sizes the menus print them.
  // The ascent centres the capitals on the cell's middle, where the game
  // places its texts.
  WidBuildOptions display;
  display.emPixels = 53;
  display.ascent = 52;
  display.horizontalScale = 0.8 * 50 / 53;
  // In this face, as in most, the digit 3 and the letter З are one shape, and
  // the heads-up display prints the frost cloud's З right of the score: the
  // digit takes the flat-topped form of the same face's Ʒ.
  display.drawnAs = {{'3', U'\u01B7'}};
  out.Bytes("data\\_font\\Lezvie KK.wid",
            BuildWidFont("/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf", display));

  WidBuildOptions plain;
  plain.emPixels = 56;
  plain.ascent = 51;
  out.Bytes("data\\_fontl\\Arial.wid",
            BuildWidFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", plain));
}
