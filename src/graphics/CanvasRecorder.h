#pragma once
// A canvas that passes every call on to another canvas and keeps them, so
// that a graph drawn once (with its messages and its scaling) can be drawn
// again on another surface: the screen at its pixel ratio, a larger bitmap
// for a report, or a vector drawing. Text sizes are those of the canvas the
// graph was first drawn on, so the copy has the very same layout.
#include <string>
#include <vector>

#include "graphics/Canvas.h"

namespace korvelin {

class CanvasRecorder : public Canvas {
 public:
  // Texts are measured on `target`, so it must outlive the drawing (not
  // the replays).
  explicit CanvasRecorder(Canvas& target)
      : target_(&target), width_(target.Width()), height_(target.Height()) {}

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetPenColour(Rgb colour) override;
  void SetPenWidth(int width) override;
  void SetBrushColour(Rgb colour) override;
  void SetFontColour(Rgb colour) override;
  void SetFontBold(bool bold) override;
  void SetFontName(const std::string& name) override;
  void SetFontSize(int pixels) override;
  void FillRect(int left, int top, int right, int bottom) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void TextOut(int x, int y, const std::string& text) override;
  void FillPolygon(const CanvasRings& rings) override;
  int TextWidth(const std::string& text) override { return target_->TextWidth(text); }
  int TextHeight(const std::string& text) override { return target_->TextHeight(text); }

  // True when nothing was drawn (only measured).
  bool Empty() const { return calls_.empty(); }
  // Draws every kept call again, in order, on `canvas`.
  void Replay(Canvas& canvas) const;

 private:
  enum class Op { kPenColour, kPenWidth, kBrush, kFontColour, kBold, kFontName, kFontSize, kFill, kMove, kLine, kText, kPolygon };
  struct Call {
    Op op;
    int a = 0, b = 0, c = 0, d = 0;
    Rgb colour{};
    std::string text;
    CanvasRings rings;
  };
  void Keep(Call call) { calls_.push_back(std::move(call)); }

  Canvas* target_;
  int width_, height_;
  std::vector<Call> calls_;
};

}  // namespace korvelin
