#pragma once
// The kinds of graph file, chosen by the file's name: a bitmap (.bmp, also
// for a name without extension), a PNG picture (.png) or a vector drawing
// (.svg). Known without Qt, so that a command can refuse a bad name before
// it loads the pictures.
#include <optional>
#include <string>

namespace korvelin {

enum class GraphFormat { kBmp, kPng, kSvg };

// The save chooser's filters (the bitmap first: it is the default) and the
// open chooser's, which shows the three together first.
#define KORVELIN_GRAPH_FILTERS "Image files (*.bmp)|*.bmp|PNG pictures (*.png)|*.png|SVG drawings (*.svg)|*.svg"
inline constexpr const char* kGraphSaveFilter = KORVELIN_GRAPH_FILTERS;
inline constexpr const char* kGraphOpenFilter = "Graphs (*.bmp *.png *.svg)|*.bmp;*.png;*.svg|" KORVELIN_GRAPH_FILTERS;
#undef KORVELIN_GRAPH_FILTERS

// The extension of the name itself (folders such as /home/first.last do not
// count), without its dot, in lower case; "" when there is none.
std::string LowerExtension(const std::string& path);

// The format a graph file's name asks for, by its extension in any case; a
// name without an extension is a bitmap. Nothing for any other extension.
std::optional<GraphFormat> GraphFormatOf(const std::string& path);

// The message for a name whose extension is none of the three.
std::string UnknownGraphFormatMessage(const std::string& path);

// The largest scale a graph file is drawn at (a 29680 x 17880 picture).
inline constexpr double kMaxGraphScale = 40;

}  // namespace korvelin
