#include "graphics/GraphFormat.h"

#include <algorithm>
#include <cctype>

#include "platform/Files.h"

namespace korvelin {

std::string LowerExtension(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

std::optional<GraphFormat> GraphFormatOf(const std::string& path) {
  const std::string name = ExtractFileName(path);
  if (name.find('.') == std::string::npos) return GraphFormat::kBmp;
  const std::string ext = LowerExtension(path);
  if (ext == "bmp") return GraphFormat::kBmp;
  if (ext == "png") return GraphFormat::kPng;
  if (ext == "svg") return GraphFormat::kSvg;
  return std::nullopt;
}

std::string UnknownGraphFormatMessage(const std::string& path) {
  return "A graph is saved as a bitmap (.bmp), a PNG picture (.png) or an SVG drawing (.svg); " +
         ExtractFileName(path) + " is none of these.";
}

}  // namespace korvelin
