#include "tools/interface/parts.h"
#include "tools/interface/wid_font.h"

void WriteFonts(AssetWriter& out) {
  // The display face is squeezed to 80% so capitals advance about half the
  // cell height: the records lines and the long labels under the tables must
  // fit their panels at the sizes the menus print them.
  WidBuildOptions display;
  display.emPixels = 50;
  display.ascent = 50;
  display.horizontalScale = 0.8;
  out.Bytes("data\\_font\\Lezvie KK.wid",
            BuildWidFont("/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf", display));

  WidBuildOptions plain;
  plain.emPixels = 56;
  plain.ascent = 51;
  out.Bytes("data\\_fontl\\Arial.wid",
            BuildWidFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", plain));
}
