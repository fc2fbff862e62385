#pragma once
// The drawing surface of a graph: a bitmap with a pen for lines, a brush for
// filled rectangles and for the box behind texts, and a font. The Qt canvas
// paints a QImage; tests record every call.
#include <string>
#include <vector>

namespace korvelin {

struct Rgb {
  unsigned char r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colours of the graphs.
namespace colours {
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kTeal{0, 128, 128};
inline constexpr Rgb kTextBackground{250, 255, 245};
inline constexpr Rgb kMaroon{128, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kGreen{0, 128, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kLime{0, 255, 0};
inline constexpr Rgb kSilver{192, 192, 192};
inline constexpr Rgb kFuchsia{255, 0, 255};
inline constexpr Rgb kLightOrange{253, 213, 138};
inline constexpr Rgb kNavy{0, 0, 128};
inline constexpr Rgb kPaleGreen{192, 220, 192};
inline constexpr Rgb kYellow{255, 255, 0};
}  // namespace colours

// A corner of a filled polygon.
struct CanvasPoint {
  int x = 0, y = 0;
  friend bool operator==(const CanvasPoint&, const CanvasPoint&) = default;
};
// The rings of one polygon: its outline, then its holes.
using CanvasRings = std::vector<std::vector<CanvasPoint>>;

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Size of the picture in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Pen: colour and width of the lines drawn by LineTo.
  virtual void SetPenColour(Rgb colour) = 0;
  virtual void SetPenWidth(int width) = 0;
  // Brush: colour of FillRect and of the opaque box behind every text.
  virtual void SetBrushColour(Rgb colour) = 0;
  // Font: colour, bold or regular; face and size default to the canvas's own.
  virtual void SetFontColour(Rgb colour) = 0;
  virtual void SetFontBold(bool bold) = 0;
  virtual void SetFontName(const std::string& name) = 0;
  virtual void SetFontSize(int pixels) = 0;

  // Fills the rectangle with the brush; left and top edges included, right
  // and bottom excluded, nothing when right <= left or bottom <= top.
  virtual void FillRect(int left, int top, int right, int bottom) = 0;
  // Moves the pen; LineTo draws from the pen's place to (x, y) and leaves
  // the pen there.
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  // Draws the text with its top-left corner at (x, y), on a box of the brush
  // colour.
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // Fills the polygon with the brush (a ring inside another is a hole:
  // even-odd) and draws its rings with the pen. A canvas that cannot fill
  // draws the rings only, with MoveTo and LineTo.
  virtual void FillPolygon(const CanvasRings& rings);
  virtual int TextWidth(const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;
};

}  // namespace korvelin
