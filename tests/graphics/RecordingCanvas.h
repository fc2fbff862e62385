#pragma once
// A canvas that records every drawing call with the pen, brush and font in
// force, for checking coordinates, colours and texts. Texts measure 6 pixels
// per character and 12 pixels high.
#include <string>
#include <vector>

#include "graphics/Canvas.h"

namespace korvelin::test {

struct DrawOp {
  enum Kind { kFill, kLine, kText } kind;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // fill: left, top, right, bottom; line: from, to; text: x1, y1
  std::string text;
  Rgb pen, brush, font;
  int penWidth = 1;
  bool bold = false;
};

class RecordingCanvas : public Canvas {
 public:
  std::vector<DrawOp> ops;

  int Width() const override { return 742; }
  int Height() const override { return 447; }
  void SetPenColour(Rgb c) override { pen_ = c; }
  void SetPenWidth(int w) override { penWidth_ = w; }
  void SetBrushColour(Rgb c) override { brush_ = c; }
  void SetFontColour(Rgb c) override { font_ = c; }
  void SetFontBold(bool b) override { bold_ = b; }
  void SetFontName(const std::string&) override {}
  void SetFontSize(int) override {}
  void FillRect(int l, int t, int r, int b) override { Add(DrawOp::kFill, l, t, r, b, ""); }
  void MoveTo(int x, int y) override { x_ = x, y_ = y; }
  void LineTo(int x, int y) override {
    Add(DrawOp::kLine, x_, y_, x, y, "");
    x_ = x, y_ = y;
  }
  void TextOut(int x, int y, const std::string& t) override { Add(DrawOp::kText, x, y, 0, 0, t); }
  int TextWidth(const std::string& t) override { return 6 * static_cast<int>(t.size()); }
  int TextHeight(const std::string&) override { return 12; }

  std::vector<DrawOp> Texts() const { return Of(DrawOp::kText); }
  std::vector<DrawOp> Lines() const { return Of(DrawOp::kLine); }
  std::vector<DrawOp> Fills() const { return Of(DrawOp::kFill); }
  // The first text op with this text, or nullptr.
  const DrawOp* FindText(const std::string& t) const {
    for (const DrawOp& op : ops)
      if (op.kind == DrawOp::kText && op.text == t) return &op;
    return nullptr;
  }

 private:
  std::vector<DrawOp> Of(DrawOp::Kind k) const {
    std::vector<DrawOp> out;
    for (const DrawOp& op : ops)
      if (op.kind == k) out.push_back(op);
    return out;
  }
  void Add(DrawOp::Kind k, int a, int b, int c, int d, const std::string& t) {
    ops.push_back({k, a, b, c, d, t, pen_, brush_, font_, penWidth_, bold_});
  }
  Rgb pen_, brush_, font_;
  int penWidth_ = 1;
  bool bold_ = false;
  int x_ = 0, y_ = 0;
};

}  // namespace korvelin::test
