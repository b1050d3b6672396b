// One PNG with every picture of the asset list, for review at a glance.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/common/asset_list.h"
#include "tools/generators.h"
#include "tools/interface/paint.h"

namespace {

// Cells of 180 x 200 pixels, 22 to a row, below a 70-pixel title band; each thumbnail fits a
// 160-pixel square.
constexpr int kColumns = 22;
constexpr int kThumb = 160;
constexpr int kCellW = 180;
constexpr int kCellH = 200;
constexpr int kHeader = 70;

// Grey checks under each thumbnail so transparent parts show as such.
void Checker(cairo_t* cr, double x, double y, double w, double h) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
  cairo_t* t = cairo_create(tile);
  cairo_set_source_rgb(t, 0.58, 0.58, 0.58);
  cairo_paint(t);
  cairo_set_source_rgb(t, 0.42, 0.42, 0.42);
  cairo_rectangle(t, 0, 0, 8, 8);
  cairo_rectangle(t, 8, 8, 8, 8);
  cairo_fill(t);
  cairo_destroy(t);
  cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
  cairo_matrix_t m;
  // The pattern matrix maps user space to pattern space, so shifting by -x, -y starts the checks
  // at the thumbnail's top-left corner.
  cairo_matrix_init_translate(&m, -x, -y);
  cairo_pattern_set_matrix(p, &m);
  cairo_set_source(cr, p);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_surface_destroy(tile);
}

}  // namespace

void WriteContactSheet(const AssetWriter& out, const std::string& pngPath) {
  std::vector<const AssetSpec*> pictures;
  for (const AssetSpec& asset : AllAssets()) {
    if (asset.type == AssetType::Picture) pictures.push_back(&asset);
  }
  // Rounds up, so a partly filled last row still gets a row; e.g. 45 pictures give (45 + 21) / 22
  // = 3 rows.
  const int rows = static_cast<int>((pictures.size() + kColumns - 1) / kColumns);
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kColumns * kCellW, kHeader + rows * kCellH);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.17);
  cairo_paint(cr);

  const Typefaces& tf = Typefaces::Shared();
  TextStyle title;
  title.face = Face::Display;
  title.size = 40;
  title.fill = Hex(0xf0d08a);
  DrawText(cr, tf, title, 20, 50, "GRIMVALE — " + std::to_string(pictures.size()) + " pictures");
  TextStyle label;
  label.face = Face::SansRegular;
  label.size = 13;
  label.fill = Hex(0xe0e0e0);

  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const AssetSpec& asset = *pictures[i];
    const double cellX = (i % kColumns) * kCellW, cellY = kHeader + (i / kColumns) * kCellH;
    // Reads the PNGs back from disk, so the sheet shows what was written, including halved
    // drawn-size pictures.
    cairo_surface_t* pic = cairo_image_surface_create_from_png(out.FullPath(asset.name).c_str());
    if (cairo_surface_status(pic) == CAIRO_STATUS_SUCCESS) {
      const int w = cairo_image_surface_get_width(pic), h = cairo_image_surface_get_height(pic);
      // Shrinks but never enlarges; e.g. an 800 x 600 file gives k = 0.2 and a 160 x 120
      // thumbnail.
      const double k = std::min(1.0, std::min(static_cast<double>(kThumb) / w, static_cast<double>(kThumb) / h));
      const double tw = std::max(1.0, std::round(w * k)), th = std::max(1.0, std::round(h * k));
      const double x = cellX + (kCellW - tw) / 2, y = cellY + 10 + (kThumb - th) / 2;
      Checker(cr, x, y, tw, th);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      // Scaling by tw / w rather than k fills the rounded size exactly.
      cairo_scale(cr, tw / w, th / h);
      cairo_set_source_surface(cr, pic, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
      cairo_paint(cr);
      cairo_restore(cr);
    } else {
      // A dark red block marks a picture that could not be read.
      cairo_rectangle(cr, cellX + 20, cellY + 10, kThumb - 20, kThumb);
      cairo_set_source_rgb(cr, 0.5, 0.05, 0.05);
      cairo_fill(cr);
    }
    // Cairo returns an error surface on a failed read, so this runs on both branches.
    cairo_surface_destroy(pic);
    std::string name = asset.name;
    const std::size_t slash = name.rfind('\\');
    // Only names starting with "data\" lose their folder; "wdata\" and "en\" names keep the whole
    // path.
    if (slash != std::string::npos && name.compare(0, 5, "data\\") == 0) name = name.substr(slash + 1);
    const double width = TextWidth(cr, tf, label, name);
    TextStyle fitted = label;
    // Shrinks the font by the overflow ratio: a 344-pixel label becomes 13 * 172 / 344 = 6.5.
    if (width > kCellW - 8) fitted.size *= (kCellW - 8) / width;
    DrawText(cr, tf, fitted, cellX + kCellW / 2.0, cellY + kThumb + 32, name, Align::Centre);
  }
  cairo_destroy(cr);
  cairo_surface_flush(sheet);
  const cairo_status_t status = cairo_surface_write_to_png(sheet, pngPath.c_str());
  cairo_surface_destroy(sheet);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + pngPath);
}
