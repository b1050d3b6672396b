#include "tools/interface/app_icon.h"

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "tools/interface/icons.h"
#include "tools/interface/paint.h"

namespace {

// Drawn on a 256-unit square and scaled, so every size shows the same picture;
// the outline widths scale with it and stay about 1/40 of the side.
void DrawIcon(cairo_t* cr) {
  const double margin = 12, side = 256 - 2 * margin, radius = 40;
  // The tile: the dusky sky from deep indigo to violet-red at the horizon.
  RoundedRect(cr, margin, margin, side, side, radius);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, margin, 0, 190);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0x1d / 255.0, 0x1b / 255.0, 0x3a / 255.0);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0x6b / 255.0, 0x2f / 255.0, 0x4a / 255.0);
  cairo_set_source(cr, sky);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sky);
  cairo_save(cr);
  cairo_clip(cr);
  // Far mountains, then the earth with a lava pit glowing in it.
  cairo_move_to(cr, 0, 190);
  cairo_line_to(cr, 40, 150);
  cairo_line_to(cr, 80, 172);
  cairo_line_to(cr, 130, 128);
  cairo_line_to(cr, 180, 168);
  cairo_line_to(cr, 220, 140);
  cairo_line_to(cr, 256, 176);
  cairo_line_to(cr, 256, 256);
  cairo_line_to(cr, 0, 256);
  cairo_close_path(cr);
  SetColor(cr, Hex(0x3a3f5c));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 196, 256, 60);
  SetColor(cr, Hex(0x4a3324));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 190, 256, 8);
  SetColor(cr, Hex(0x3f6b2a));
  cairo_fill(cr);
  cairo_pattern_t* glow = cairo_pattern_create_radial(128, 214, 4, 128, 214, 70);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0xd2 / 255.0, 0x3a / 255.0, 1);
  cairo_pattern_add_color_stop_rgba(glow, 0.35, 1.0, 0x5a / 255.0, 0, 0.9);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0x5a / 255.0, 0, 0);
  cairo_set_source(cr, glow);
  cairo_rectangle(cr, 40, 150, 176, 106);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  cairo_restore(cr);

  // Crossed weapons: the sword leaning right, the axe mirrored leaning left.
  DrawWeapon(cr, Weapon::Sword, 128, 118, 200);
  cairo_save(cr);
  cairo_translate(cr, 128, 118);
  cairo_scale(cr, -1, 1);
  DrawWeapon(cr, Weapon::Axe, 0, 0, 200);
  cairo_restore(cr);

  Outline(cr, margin, margin, side, side, radius, 7);
}

}  // namespace

const std::vector<int>& AppIconSizes() {
  static const std::vector<int> sizes = {32, 48, 64, 128, 256};
  return sizes;
}

void WriteAppIcons(const std::string& folder) {
  for (int size : AppIconSizes()) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size / 256.0, size / 256.0);
    DrawIcon(cr);
    cairo_destroy(cr);
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(folder) / "hicolor" / name / "apps";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "grimvale.png").string();
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
  }
}
