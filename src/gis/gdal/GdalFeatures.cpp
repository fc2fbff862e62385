// The GIS module: layers of features read and written with GDAL's vector
// API (OGR). Built as libkorvelin-gis.so; only this file includes GDAL.
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "gis/Features.h"

namespace korvelin::gis {

namespace {

struct CloseDataset {
  void operator()(void* ds) const {
    if (ds) GDALClose(ds);
  }
};
using Dataset = std::unique_ptr<void, CloseDataset>;
struct DestroyFeature {
  void operator()(void* f) const {
    if (f) OGR_F_Destroy(static_cast<OGRFeatureH>(f));
  }
};
using Feature = std::unique_ptr<void, DestroyFeature>;
struct DestroyFieldDefn {
  void operator()(void* d) const {
    if (d) OGR_Fld_Destroy(static_cast<OGRFieldDefnH>(d));
  }
};

// GDAL's own last message, or `fallback` when it gave none.
std::string LastError(const std::string& fallback) {
  const char* message = CPLGetLastErrorMsg();
  return message && *message ? std::string(message) : fallback;
}

// GDAL's messages go to the caller as texts, never to standard error: the
// driver's warnings (a geometry of another type than its layer's) are no
// concern of a run's user, and its errors come back through LastError.
class QuietErrors {
 public:
  QuietErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
  }
  ~QuietErrors() { CPLPopErrorHandler(); }
};

FieldKind KindOf(OGRFieldType type) {
  switch (type) {
    case OFTInteger:
    case OFTInteger64: return FieldKind::kInteger;
    case OFTReal: return FieldKind::kReal;
    case OFTString: return FieldKind::kText;
    default: return FieldKind::kOther;
  }
}

Dataset OpenForReading(const std::string& path, std::string& error) {
  Dataset ds(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
  if (!ds) {
    std::error_code ec;
    error = path + ": " +
            (std::filesystem::exists(path, ec) ? LastError("not a file of features the GIS library reads")
                                               : std::string("no such file"));
  }
  return ds;
}

OGRLayerH FindLayer(GDALDatasetH ds, const std::string& path, const std::string& name, std::string& error) {
  const int count = GDALDatasetGetLayerCount(ds);
  if (!name.empty()) {
    OGRLayerH layer = GDALDatasetGetLayerByName(ds, name.c_str());
    if (!layer) error = path + ": no layer " + name;
    return layer;
  }
  if (count == 1) return GDALDatasetGetLayer(ds, 0);
  if (count == 0) {
    error = path + ": the file holds no layer";
    return nullptr;
  }
  std::string names;
  for (int i = 0; i < count; ++i)
    names += std::string(i ? ", " : "") + OGR_L_GetName(GDALDatasetGetLayer(ds, i));
  error = path + ": " + std::to_string(count) + " layers (" + names + "): name one with --layer";
  return nullptr;
}

void AddRing(OGRGeometryH ring, Polygon& polygon) {
  Ring points;
  const int n = OGR_G_GetPointCount(ring);
  points.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) points.push_back({OGR_G_GetX(ring, i), OGR_G_GetY(ring, i)});
  polygon.push_back(std::move(points));
}

// The polygons of a geometry: a polygon, a multi-polygon, a collection of
// them, with curves made linear.
void AddPolygons(OGRGeometryH geometry, std::vector<Polygon>& out) {
  if (!geometry) return;
  const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(geometry));
  if (type == wkbPolygon) {
    Polygon polygon;
    for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i) AddRing(OGR_G_GetGeometryRef(geometry, i), polygon);
    out.push_back(std::move(polygon));
  } else if (type == wkbMultiPolygon || type == wkbGeometryCollection) {
    for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i) AddPolygons(OGR_G_GetGeometryRef(geometry, i), out);
  } else if (OGR_G_HasCurveGeometry(geometry, TRUE)) {
    OGRGeometryH linear = OGR_G_GetLinearGeometry(geometry, 0, nullptr);
    AddPolygons(linear, out);
    OGR_G_DestroyGeometry(linear);
  }
}

class GdalFeatureLibrary : public FeatureLibrary {
 public:
  GdalFeatureLibrary() { GDALAllRegister(); }

  bool Read(const std::string& path, const std::string& layerName, bool outlines, FeatureLayer& out,
            std::string& error) override {
    std::lock_guard lock(mutex_);
    QuietErrors quiet;
    out = FeatureLayer{};
    Dataset ds = OpenForReading(path, error);
    if (!ds) return false;
    OGRLayerH layer = FindLayer(ds.get(), path, layerName, error);
    if (!layer) return false;
    out.name = OGR_L_GetName(layer);
    if (OGRSpatialReferenceH srs = OGR_L_GetSpatialRef(layer)) out.geographic = OSRIsGeographic(srs) != 0;
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    const int fields = OGR_FD_GetFieldCount(defn);
    for (int i = 0; i < fields; ++i) {
      OGRFieldDefnH f = OGR_FD_GetFieldDefn(defn, i);
      out.fields.push_back({OGR_Fld_GetNameRef(f), KindOf(OGR_Fld_GetType(f))});
    }
    OGR_L_ResetReading(layer);
    for (Feature f(OGR_L_GetNextFeature(layer)); f; f.reset(OGR_L_GetNextFeature(layer))) {
      auto* feature = static_cast<OGRFeatureH>(f.get());
      std::vector<Cell> row;
      row.reserve(static_cast<std::size_t>(fields));
      for (int i = 0; i < fields; ++i) {
        if (!OGR_F_IsFieldSetAndNotNull(feature, i)) {
          row.push_back(Cell::Null());
          continue;
        }
        switch (out.fields[static_cast<std::size_t>(i)].kind) {
          case FieldKind::kInteger:
            row.push_back(Cell::Number(static_cast<double>(OGR_F_GetFieldAsInteger64(feature, i))));
            break;
          case FieldKind::kReal: row.push_back(Cell::Number(OGR_F_GetFieldAsDouble(feature, i))); break;
          default: row.push_back(Cell::Text(OGR_F_GetFieldAsString(feature, i))); break;
        }
      }
      out.rows.push_back(std::move(row));
      if (outlines) {
        out.outlines.emplace_back();
        AddPolygons(OGR_F_GetGeometryRef(feature), out.outlines.back());
      }
    }
    if (CPLGetLastErrorType() >= CE_Failure) {
      error = path + ": " + LastError("the features cannot be read");
      return false;
    }
    return true;
  }

  bool WriteWithColumns(const std::string& path, const std::string& layerName, const std::string& outPath,
                        const std::vector<NewColumn>& columns, const std::vector<std::vector<Cell>>& values,
                        const std::vector<bool>& keep, std::string& error) override {
    std::lock_guard lock(mutex_);
    QuietErrors quiet;
    Dataset in = OpenForReading(path, error);
    if (!in) return false;
    OGRLayerH source = FindLayer(in.get(), path, layerName, error);
    if (!source) return false;
    GDALDriverH driver = GDALGetDriverByName("GPKG");
    if (!driver) {
      error = "the GIS library has no GeoPackage driver";
      return false;
    }
    // Made beside the output under a hidden name (with the GeoPackage's
    // extension, which the driver asks for) and renamed over it whole.
    const std::filesystem::path out(outPath);
    const std::filesystem::path temporary =
        out.parent_path() / ("." + out.filename().string() + "." + std::to_string(::getpid()) + ".gpkg");
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    bool written = false;
    {
      Dataset ds(GDALCreate(driver, temporary.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
      if (!ds) {
        error = outPath + ": " + LastError("the GeoPackage cannot be made");
        return false;
      }
      written = Copy(in.get(), source, ds.get(), columns, values, keep, outPath, error);
      // Closing the GeoPackage writes what is left of it.
      if (written && CPLGetLastErrorType() >= CE_Failure) {
        error = outPath + ": " + LastError("the GeoPackage cannot be written");
        written = false;
      }
    }
    if (written) {
      std::filesystem::rename(temporary, out, ec);
      if (ec) {
        error = outPath + ": " + ec.message();
        written = false;
      }
    }
    if (!written) std::filesystem::remove(temporary, ec);
    return written;
  }

 private:
  static bool Copy(GDALDatasetH in, OGRLayerH source, GDALDatasetH ds, const std::vector<NewColumn>& columns,
                   const std::vector<std::vector<Cell>>& values, const std::vector<bool>& keep,
                   const std::string& outPath, std::string& error) {
    const bool keepFids = std::string(GDALGetDriverShortName(GDALGetDatasetDriver(in))) == "GPKG";
    OGRFeatureDefnH sourceDefn = OGR_L_GetLayerDefn(source);
    const char* options[] = {"SPATIAL_INDEX=YES", nullptr};
    OGRLayerH layer = GDALDatasetCreateLayer(ds, OGR_L_GetName(source), OGR_L_GetSpatialRef(source),
                                             OGR_L_GetGeomType(source), const_cast<char**>(options));
    if (!layer) {
      error = outPath + ": " + LastError("the layer cannot be made");
      return false;
    }
    const int carried = OGR_FD_GetFieldCount(sourceDefn);
    for (int i = 0; i < carried; ++i)
      if (OGR_L_CreateField(layer, OGR_FD_GetFieldDefn(sourceDefn, i), FALSE) != OGRERR_NONE) {
        error = outPath + ": " + LastError("the attribute cannot be made");
        return false;
      }
    for (const NewColumn& c : columns) {
      const OGRFieldType type = c.kind == FieldKind::kInteger ? OFTInteger64
                                : c.kind == FieldKind::kText  ? OFTString
                                                              : OFTReal;
      std::unique_ptr<void, DestroyFieldDefn> field(OGR_Fld_Create(c.name.c_str(), type));
      if (OGR_L_CreateField(layer, static_cast<OGRFieldDefnH>(field.get()), FALSE) != OGRERR_NONE) {
        error = outPath + ": " + c.name + ": " + LastError("the column cannot be made");
        return false;
      }
    }
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    std::vector<int> map(static_cast<std::size_t>(carried));
    for (int i = 0; i < carried; ++i) map[static_cast<std::size_t>(i)] = i;
    GDALDatasetStartTransaction(ds, FALSE);
    OGR_L_ResetReading(source);
    std::size_t k = 0;
    for (Feature f(OGR_L_GetNextFeature(source)); f; f.reset(OGR_L_GetNextFeature(source)), ++k) {
      if (k >= values.size()) {
        error = Failed(outPath, "the input has more features than were run");
        return false;
      }
      if (!keep.empty() && !keep[k]) continue;
      Feature copy(OGR_F_Create(defn));
      auto* feature = static_cast<OGRFeatureH>(copy.get());
      OGR_F_SetFromWithMap(feature, static_cast<OGRFeatureH>(f.get()), TRUE, map.data());
      if (keepFids) OGR_F_SetFID(feature, OGR_F_GetFID(static_cast<OGRFeatureH>(f.get())));
      const std::vector<Cell>& row = values[k];
      for (std::size_t j = 0; j < columns.size() && j < row.size(); ++j) {
        const int index = carried + static_cast<int>(j);
        const Cell& cell = row[j];
        if (cell.kind == Cell::Kind::kNull) OGR_F_SetFieldNull(feature, index);
        else if (cell.kind == Cell::Kind::kText) OGR_F_SetFieldString(feature, index, cell.text.c_str());
        else if (columns[j].kind == FieldKind::kInteger)
          OGR_F_SetFieldInteger64(feature, index, static_cast<GIntBig>(cell.number));
        else OGR_F_SetFieldDouble(feature, index, cell.number);
      }
      if (OGR_L_CreateFeature(layer, feature) != OGRERR_NONE) {
        error = outPath + ": " + LastError("a feature cannot be written");
        GDALDatasetRollbackTransaction(ds);
        return false;
      }
    }
    if (k != values.size()) {
      error = Failed(outPath, "the input has fewer features than were run");
      return false;
    }
    if (GDALDatasetCommitTransaction(ds) != OGRERR_NONE) {
      error = outPath + ": " + LastError("the features cannot be written");
      return false;
    }
    return true;
  }
  static std::string Failed(const std::string& path, const std::string& why) { return path + ": " + why; }

  // GDAL's datasets are used from one thread at a time.
  std::mutex mutex_;
};

}  // namespace

}  // namespace korvelin::gis

extern "C" __attribute__((visibility("default"))) korvelin::gis::FeatureLibrary* korvelin_feature_library(
    int version) {
  if (version != korvelin::gis::kFeatureLibraryVersion) return nullptr;
  static korvelin::gis::GdalFeatureLibrary library;
  return &library;
}
