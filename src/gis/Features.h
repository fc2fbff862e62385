#pragma once
// Layers of features (fields, polygons) as a GIS file holds them, and the
// library that reads and writes them. The library itself lives in a module
// of its own (libkorvelin-gis.so, on GDAL), opened by OpenFeatureLibrary
// only when a command reads or writes a GIS file: the engine and the
// commands that do not touch one never map GDAL.
//
// Everything that crosses into the module is plain data of this header;
// the module reports failures as texts, never as exceptions.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvelin {
class Module;
}

namespace korvelin::gis {

// The kind of an attribute as the file declares it. Dates, lists and
// binaries are kOther: carried to the output untouched, never read as
// inputs.
enum class FieldKind { kInteger, kReal, kText, kOther };

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::kOther;
};

// One attribute value: none (a null or unset field), a number (integer and
// real fields) or a text (text fields, and the text of a kOther field).
struct Cell {
  enum class Kind { kNull, kNumber, kText };
  Kind kind = Kind::kNull;
  double number = 0;
  std::string text;
  static Cell Null() { return {}; }
  static Cell Number(double x) { return {Kind::kNumber, x, {}}; }
  static Cell Text(std::string t) { return {Kind::kText, 0, std::move(t)}; }
};

// A polygon in the layer's own coordinates: its outer ring, then its holes;
// each ring closed (the last point repeats the first) as the file holds it.
struct MapPoint {
  double x = 0, y = 0;
};
using Ring = std::vector<MapPoint>;
using Polygon = std::vector<Ring>;

struct FeatureLayer {
  std::string name;  // the layer's name (a shapefile's: its file's stem)
  std::vector<FieldInfo> fields;
  // One row a feature, in the order the file gives them, a cell per field.
  std::vector<std::vector<Cell>> rows;
  // With outlines asked for: the polygons of each feature (none for a
  // feature without an areal geometry).
  std::vector<std::vector<Polygon>> outlines;
  // The coordinates are longitude and latitude in degrees.
  bool geographic = false;
};

// A column added to every feature of the written layer.
struct NewColumn {
  std::string name;
  FieldKind kind = FieldKind::kReal;  // kInteger, kReal or kText
};

class FeatureLibrary {
 public:
  virtual ~FeatureLibrary() = default;
  // Reads the layer `layer` of `path` (empty: the file's only layer) into
  // `out`. False with `error` when the file is none the library opens, the
  // layer is not in it, or an empty name leaves a choice of layers.
  virtual bool Read(const std::string& path, const std::string& layer, bool outlines, FeatureLayer& out,
                    std::string& error) = 0;
  // Writes `outPath` as a GeoPackage with one layer of the name that
  // `Read` gave: every feature of that layer of `path` with its geometry,
  // coordinate system and attributes as they are, and after them the
  // `columns` with `values[feature][column]` (the features in the order
  // Read gave them), only the features whose `keep` is true (all, when
  // `keep` is empty). The file is made beside `outPath` and renamed over
  // it once complete. False with `error` when it cannot be written.
  virtual bool WriteWithColumns(const std::string& path, const std::string& layer, const std::string& outPath,
                                const std::vector<NewColumn>& columns,
                                const std::vector<std::vector<Cell>>& values, const std::vector<bool>& keep,
                                std::string& error) = 0;
};

// The module's entry point: its library when `version` is the one it was
// built with, else nullptr (a module from another build of the program).
inline constexpr int kFeatureLibraryVersion = 3;
inline constexpr const char* kFeatureLibraryEntry = "korvelin_feature_library";
using FeatureLibraryEntry = FeatureLibrary*(int version);

// The feature library of the GIS module, loaded on first use and kept
// until the process ends; nullptr with `error` (where the module was
// looked for, or why it did not load).
FeatureLibrary* OpenFeatureLibrary(std::string& error);

}  // namespace korvelin::gis
