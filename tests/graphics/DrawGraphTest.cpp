/*
 * Draws small output groups on a canvas that records every call, and compares the recorded calls
 * with pixel positions worked out by hand. A test fills a GroupFixture, may change it, passes it
 * to Draw, and then picks calls out of the record by position, colour or pen width. The plot runs
 * from x 70 to 670 and from y 370 up to 70, so value i of n lies at x 70 + 600 * i / n: 270, 470
 * and 670 for three values. Texts measure 6 pixels a character, which decides label places and
 * crowding. The last two tests run LayoutGraph and PaintGraph separately and compare the layout
 * with the drawn result.
 */
#include "graphics/DrawGraph.h"

#include <gtest/gtest.h>

#include "GraphFixture.h"
#include "RecordingCanvas.h"
#include "platform/Numbers.h"

namespace korvelin {
namespace {

using namespace colours;
using test::DrawOp;
using test::GroupFixture;
using test::RecordingCanvas;

// One drawing and what it left behind: the recorded calls, the scale that DrawGraph filled in
// through its argument, and the outcome it returned.
struct Drawn {
  RecordingCanvas canvas;
  GraphScale scale;
  DrawOutcome outcome;
};

// Takes the fixture by reference, so changes made to it before the call, such as Blocks or Tstep,
// take effect. Each call starts with a new canvas; two drawings in one test never mix their calls.
Drawn Draw(GroupFixture& f) {
  Drawn d;
  d.outcome = DrawGraph(f.dm, f.group, f.dm.FileName, d.canvas, d.scale);
  return d;
}

// The texts drawn at legend height, in order.
std::vector<DrawOp> Legend(const RecordingCanvas& c) {
  // The bound on x keeps out the value-axis labels, which end at x 64. Drawing order is kept, so
  // entry n can be compared with the nth expected text.
  std::vector<DrawOp> out;
  for (const DrawOp& op : c.Texts())
    if (op.y1 == 70 && op.x1 >= 85) out.push_back(op);
  return out;
}

// Lines drawn with the given pen colour and width.
std::vector<DrawOp> LinesOf(const RecordingCanvas& c, Rgb pen, int width) {
  // Colour alone does not single out a curve. The first series of "CrA" is blue with width 2 while
  // the axes are blue with width 1. Where a curve itself has width 1, as in "Gd" and "Zs", the
  // caller must sort out or count the axes too.
  std::vector<DrawOp> out;
  for (const DrawOp& op : c.Lines())
    if (op.pen == pen && op.penWidth == width) out.push_back(op);
  return out;
}

TEST(DrawGraph, FrameTitlesHeadingNoteAndFooter) {
  GroupFixture f("Cxf", {{1, 2, 3}});
  Drawn d = Draw(f);
  EXPECT_TRUE(d.outcome.Complete);
  EXPECT_FALSE(d.outcome.NoGraph);
  EXPECT_TRUE(d.outcome.Message.empty());
  const auto& ops = d.canvas.ops;
  // Stops the test here if nothing was drawn, since ops[0] and ops.back() below need at least one
  // call.
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops[0].kind, DrawOp::kFill);
  EXPECT_EQ((std::vector<int>{ops[0].x1, ops[0].y1, ops[0].x2, ops[0].y2}), (std::vector<int>{0, 0, 742, 447}));
  EXPECT_EQ(ops[0].brush, kWhite);

  struct Expect {
    std::string text;
    int x, y;
    Rgb font;
    bool bold;
    Rgb brush;
  };
  const Expect texts[] = {
      {"\"Title one\" ", 120, 15, kTeal, true, kWhite},
      {"\"Title two\" ", 120, 30, kTeal, true, kWhite},
      {"Month", 625, 395, kMaroon, true, kTextBackground},
      {"Other salinities, EC in dS/m", 80, 55, kMaroon, true, kTextBackground},
      {"Only applicable values are shown depending on the value of drainage key Kd", 300, 45, kMaroon, false,
       kTextBackground},
      {"Cxf", 85, 70, kBlue, true, kTextBackground},
      {"Vandrel: /tmp/run.res", 70, 415, kMaroon, true, kTextBackground},
  };
  for (const Expect& e : texts) {
    SCOPED_TRACE(e.text);
    // FindText gives the first call with this exact text, so an expected text must not occur
    // earlier in the picture in another place.
    const DrawOp* op = d.canvas.FindText(e.text);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->x1, e.x);
    EXPECT_EQ(op->y1, e.y);
    EXPECT_EQ(op->font, e.font);
    EXPECT_EQ(op->bold, e.bold);
    EXPECT_EQ(op->brush, e.brush);
  }
  // The axes come last before the footer: blue, width 1.
  const std::vector<DrawOp> lines = d.canvas.Lines();
  // Lines() returned a copy held in `lines`, so the references below stay valid. Without this
  // check, size() - 2 would wrap around for fewer than two lines.
  ASSERT_GE(lines.size(), 2u);
  const DrawOp& yAxis = lines[lines.size() - 2];
  const DrawOp& xAxis = lines.back();
  // The y axis is drawn upwards and starts 4 pixels below the x axis, at 374 instead of 370.
  EXPECT_EQ((std::vector<int>{yAxis.x1, yAxis.y1, yAxis.x2, yAxis.y2}), (std::vector<int>{70, 374, 70, 70}));
  EXPECT_EQ((std::vector<int>{xAxis.x1, xAxis.y1, xAxis.x2, xAxis.y2}), (std::vector<int>{70, 370, 670, 370}));
  EXPECT_EQ(xAxis.pen, kBlue);
  EXPECT_EQ(xAxis.penWidth, 1);
  EXPECT_EQ(ops.back().text, "Vandrel: /tmp/run.res");
}

TEST(DrawGraph, LegendPlacesAndColoursFollowPresentSeries) {
  struct Case {
    std::vector<bool> present;  // CrA, CrB, CrU, Cr4
    std::vector<std::string> texts;
    std::vector<int> xs;
    std::vector<Rgb> colours;
  };
  // An absent series leaves no gap but keeps its colour for itself: with only CrA and CrU, CrU
  // moves up from x 185 to 135 and is still red.
  const Case cases[] = {
      {{true, true, true, true}, {"CrA", "CrB", "CrU", "Cr4"}, {85, 135, 185, 235}, {kBlue, kGreen, kRed, kLime}},
      {{true, false, true, false}, {"CrA", "CrU"}, {85, 135}, {kBlue, kRed}},
      {{false, false, false, true}, {"Cr4"}, {85}, {kLime}},
  };
  for (const Case& c : cases) {
    // The fixture flags a series as present only when one of its values is above 0, so a row of -1
    // is absent.
    std::vector<double> on{2, 3}, off{-1, -1};
    GroupFixture f("CrA", {c.present[0] ? on : off, c.present[1] ? on : off, c.present[2] ? on : off,
                           c.present[3] ? on : off});
    Drawn d = Draw(f);
    const auto legend = Legend(d.canvas);
    ASSERT_EQ(legend.size(), c.texts.size());
    for (size_t n = 0; n < legend.size(); ++n) {
      EXPECT_EQ(legend[n].text, c.texts[n]);
      EXPECT_EQ(legend[n].x1, c.xs[n]);
      EXPECT_EQ(legend[n].font, c.colours[n]);
    }
  }
}

TEST(DrawGraph, LegendSuffixShowsTheScaleFactor) {
  // The largest values 0.05 and 0.5 are brought to 5 by factors 100 and 10, and 5 needs none. The
  // second series stops at factor 1000, although that brings 0.0005 only to 0.5.
  GroupFixture crA("CrA", {{0.02, 0.05}, {0.0002, 0.0005}, {0.2, 0.5}, {2, 5}});
  Drawn d = Draw(crA);
  std::vector<std::string> texts;
  for (const DrawOp& op : Legend(d.canvas)) texts.push_back(op.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"CrA*100", "CrB*1000", "CrU*10", "Cr4"}));

  // The area fractions are scaled like the others but never say so.
  GroupFixture a("A", {{50, 50}, {0.002, 0.003}, {-100, -100}});
  Drawn da = Draw(a);
  // ScaleFactor is indexed by series number from 1, so this is B: scaled by 1000, yet its legend
  // below is plain "B". The third series holds only -100, is absent, and gets no legend.
  EXPECT_EQ(da.scale.ScaleFactor[2], 1000);
  texts.clear();
  for (const DrawOp& op : Legend(da.canvas)) texts.push_back(op.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "B"}));
}

// Value-axis labels (text, left x, top y) and ticks (y).
struct AxisLabel {
  std::string text;
  int x, y;
};
std::vector<AxisLabel> ValueLabels(const RecordingCanvas& c) {
  // Labels are right-aligned, so they are recognised by their right edge: "6.0" is 18 pixels wide
  // and starts at 46, "70" is 12 wide and starts at 52. Both end at 64.
  std::vector<AxisLabel> out;
  for (const DrawOp& op : c.Texts())
    if (op.x1 + 6 * static_cast<int>(op.text.size()) == 64) out.push_back({op.text, op.x1, op.y1});
  return out;
}
std::vector<int> ValueTicks(const RecordingCanvas& c) {
  // A tick runs 4 pixels to the left from the axis. The y axis itself also starts at x 70 but ends
  // there, so it is not counted.
  std::vector<int> out;
  for (const DrawOp& op : c.Lines())
    if (op.x1 == 70 && op.x2 == 66) out.push_back(op.y1);
  return out;
}

TEST(DrawGraph, ValueAxisLabelsAndTicks) {
  // Plot 1..6 in 5 steps: labels 6.0 .. 2.0, the bottom one (1.0) left out.
  GroupFixture crA("CrA", {{1.3, 4.2}});
  Drawn d = Draw(crA);
  // Five steps over 300 pixels put the ticks 60 apart, with 6.0 at y 70 and 1.0 at y 370. The
  // bottom tick is drawn although its label is not.
  EXPECT_EQ(ValueTicks(d.canvas), (std::vector<int>{70, 130, 190, 250, 310, 370}));
  std::vector<std::string> texts;
  for (const auto& l : ValueLabels(d.canvas)) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"6.0", "5.0", "4.0", "3.0", "2.0"}));
  // Entry 1 is "5.0", whose tick is at y 130. Half the text height of 12 is taken off, which
  // centres the label on its tick.
  EXPECT_EQ(ValueLabels(d.canvas)[1].y, 130 - 6);

  // Percentages: no tick at 120 and no bottom label.
  GroupFixture ffa("FfA", {{55, 60}, {70, 80}});
  Drawn dp = Draw(ffa);
  // The scale is 0 to 120 in steps of 20, 50 pixels each, so 120 would lie at y 70 and 100 lies at
  // 120.
  EXPECT_EQ(ValueTicks(dp.canvas), (std::vector<int>{120, 170, 220, 270, 320, 370}));
  texts.clear();
  for (const auto& l : ValueLabels(dp.canvas)) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"100.0", "80.0", "60.0", "40.0", "20.0"}));

  // Zero decimals: a field of two characters.
  GroupFixture big("LrA", {{0, 60}});
  Drawn db = Draw(big);
  texts.clear();
  for (const auto& l : ValueLabels(db.canvas)) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"70", "60", "50", "40", "30", "20", "10"}));
}

TEST(DrawGraph, WaterLevelAxisAndBarsHangFromTheSurface) {
  SetDecimalSeparator(',');
  GroupFixture f("Dw", {{}, {}, {}, {}, {-0.4, -1.0, -1.6}, {}});
  Drawn d = Draw(f);
  // The separator outlives the drawing, so it is put back before the first assertion. A failing
  // ASSERT leaves the test at once, and later tests would then get commas in their labels.
  SetDecimalSeparator('.');
  ASSERT_TRUE(d.outcome.Complete);
  std::vector<std::string> texts;
  for (const auto& l : ValueLabels(d.canvas)) texts.push_back(l.text);
  // Unlike the groups above, the bottom label is shown here as well.
  EXPECT_EQ(texts, (std::vector<std::string>{"0,0", "-0,5", "-1,0", "-1,5", "-2,0"}));
  // The titles stand 5 pixels higher than in the other groups, at 10 and 25 instead of 15 and 30.
  EXPECT_EQ(d.canvas.FindText("\"Title one\" ")->y1, 10);
  EXPECT_EQ(d.canvas.FindText("\"Title two\" ")->y1, 25);
  const DrawOp* heading = d.canvas.FindText("Water level relative to soil surface");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->x1, 80);
  EXPECT_EQ(heading->y1, 50);
  EXPECT_EQ(heading->font, kNavy);
  EXPECT_TRUE(Legend(d.canvas).empty());

  // x: 270, 470, 670; y: 130, 220, 310. The bars start at the top (level 0).
  std::vector<std::vector<int>> bars;
  for (const DrawOp& op : d.canvas.Fills())
    if (op.brush == kPaleGreen) bars.push_back({op.x1, op.y1, op.x2, op.y2});
  // Two metres over 300 pixels make 150 pixels a metre: -0.4 gives 70 + 60 = 130. Each bar goes 2
  // pixels past its level, to 132, and stops 1 pixel before its time, at 269 for x 270, so that
  // neighbours do not overlap.
  EXPECT_EQ(bars, (std::vector<std::vector<int>>{{70, 70, 269, 132}, {270, 70, 469, 222}, {470, 70, 669, 312}}));
  // Texts after the bars are on the text background again.
  EXPECT_EQ(d.canvas.ops.back().brush, kTextBackground);
}

TEST(DrawGraph, WaterLevelAboveTheSurfaceStandsOnIt) {
  // Plot -1..1: level 0 at y 220; 0.3 m above the surface at y 175.
  GroupFixture f("Dw", {{}, {}, {}, {}, {-0.5, 0.3}, {}});
  Drawn d = Draw(f);
  std::vector<std::vector<int>> bars;
  for (const DrawOp& op : d.canvas.Fills())
    if (op.brush == kPaleGreen) bars.push_back({op.x1, op.y1, op.x2, op.y2});
  // A level above the surface turns the bar round: its top is the level, 220 - 45 = 175, and its
  // bottom lies 2 pixels below level 0, at 222. It ends 2 pixels before its time, at 668, where
  // the hanging bar ends 1 before, at 369.
  EXPECT_EQ(bars, (std::vector<std::vector<int>>{{70, 220, 369, 297}, {370, 175, 668, 222}}));
}

std::vector<std::string> TimeLabels(const RecordingCanvas& c) {
  std::vector<std::string> out;
  for (const DrawOp& op : c.Texts())
    if (op.y1 == 380) out.push_back(op.text);
  return out;
}

TEST(DrawGraph, TimeAxisLabelsEveryValue) {
  std::vector<double> v(13, 2.0);
  GroupFixture f("CrA", {v});
  Drawn d = Draw(f);
  std::vector<std::string> expected;
  for (int i = 1; i <= 13; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(TimeLabels(d.canvas), expected);
  // With 13 values the first lies at 70 + 600 / 13, cut to 116. The label starts 5 pixels to the
  // left of that whatever its width, as "13" below shows.
  EXPECT_EQ(d.canvas.FindText("1")->x1, 116 - 5);
  EXPECT_EQ(d.canvas.FindText("13")->x1, 670 - 5);
  int ticks = 0;
  for (const DrawOp& op : d.canvas.Lines())
    if (op.y1 == 370 && op.y2 == 376 && op.x1 == op.x2) ++ticks;
  EXPECT_EQ(ticks, 13);
}

TEST(DrawGraph, CrowdedTimeLabelsAreThinnedButEveryTickStays) {
  // 366 daily values 1.64 pixels apart; a label "366" needs 18 + 4 pixels:
  // every 20th value is labelled, the others get short ticks.
  std::vector<double> v(366, 2.0);
  GroupFixture f("CrA", {v});
  f.group.Tstep = "Day";  // the group's own unit, not the Input page's "Month"
  Drawn d = Draw(f);
  // The fixture sets the unit on the data module only, and "Month" is drawn from there. A unit set
  // on the group takes its place.
  ASSERT_NE(d.canvas.FindText("Day"), nullptr);
  EXPECT_EQ(d.canvas.FindText("Day")->x1, 625);
  EXPECT_EQ(d.canvas.FindText("Month"), nullptr);
  // Value 1 is labelled although it is not a multiple of 20. With 20, 40 .. 360 that makes 1 + 18
  // = 19 labels, the number of long ticks expected below.
  std::vector<std::string> expected{"1"};
  for (int i = 20; i <= 366; i += 20) expected.push_back(std::to_string(i));
  EXPECT_EQ(TimeLabels(d.canvas), expected);
  int longTicks = 0, shortTicks = 0;
  for (const DrawOp& op : d.canvas.Lines()) {
    if (op.y1 != 370 || op.x1 != op.x2) continue;
    if (op.y2 == 376) ++longTicks;
    if (op.y2 == 374) ++shortTicks;
  }
  EXPECT_EQ(longTicks, 19);
  EXPECT_EQ(shortTicks, 366 - 19);

  // 133 weekly values: every 5th.
  std::vector<double> w(133, 2.0);
  GroupFixture weekly("CrA", {w});
  weekly.dm.Tstep = "Week";
  Drawn dw = Draw(weekly);
  const auto labels = TimeLabels(dw.canvas);
  ASSERT_GE(labels.size(), 3u);
  // The values lie 600 / 133 = 4.5 pixels apart and a label needs 22, so five intervals, 22.6
  // pixels, are just enough.
  EXPECT_EQ(labels[1], "5");
  EXPECT_EQ(labels.back(), "130");
}

TEST(DrawGraph, LineCurvesJoinTheValues) {
  GroupFixture f("CrA", {{1.3, 4.2, 2.0}});
  Drawn d = Draw(f);
  // Plot 1..6; x 270, 470, 670; y of 1.3, 4.2, 2.0: 352, 178, 310.
  std::vector<std::vector<int>> segs;
  for (const DrawOp& op : LinesOf(d.canvas, kBlue, 2)) segs.push_back({op.x1, op.y1, op.x2, op.y2});
  // Three values give two segments. The curve begins at the first value's own time, x 270, and
  // nothing joins it to the axis at x 70.
  EXPECT_EQ(segs, (std::vector<std::vector<int>>{{270, 352, 470, 178}, {470, 178, 670, 310}}));
}

TEST(DrawGraph, StepCurvesAndTheirOffsets) {
  // Plot 0..4 (1 decimal): y of 1, 2, 3 = 295, 220, 145; x 270, 470, 670.
  GroupFixture f("Gd", {{1, 2, 3}, {1, 2, 3}, {-1, -1, -1}, {1, 2, 3}});
  Drawn d = Draw(f);
  // The curves here have width 1 like the axes and ticks. Only a horizontal line of one interval,
  // 200 pixels, is a step: the x axis is 600 long, and ticks are at most 6.
  auto segs = [&](Rgb pen) {
    std::vector<std::vector<int>> out;
    for (const DrawOp& op : LinesOf(d.canvas, pen, 1))
      if (op.y1 == op.y2 && op.x2 - op.x1 == 200) out.push_back({op.x1, op.y1, op.x2, op.y2});
    return out;
  };
  // The first value is not drawn; each later one over the interval ending at its time.
  EXPECT_EQ(segs(kBlue), (std::vector<std::vector<int>>{{270, 220, 470, 220}, {470, 145, 670, 145}}));
  // The second series is moved 1 pixel right and 2 up, so that equal values do not hide the first:
  // y 220 becomes 218.
  EXPECT_EQ(segs(kRed), (std::vector<std::vector<int>>{{271, 218, 471, 218}, {471, 143, 671, 143}}));
  // Gw: 3 pixels to the right, 6 up.
  EXPECT_EQ(segs(kLightOrange), (std::vector<std::vector<int>>{{273, 214, 473, 214}, {473, 139, 673, 139}}));

  // Series 1 of "It" and "FfA" lies 1 pixel left and 2 down.
  GroupFixture it("It", {{1, 2, 3}});
  Drawn di = Draw(it);
  std::vector<std::vector<int>> first;
  for (const DrawOp& op : LinesOf(di.canvas, kGreen, 1)) first.push_back({op.x1, op.y1, op.x2, op.y2});
  // No length filter is needed, as neither axes nor ticks are green. That only two lines are found
  // also shows that the steps are not joined by vertical lines.
  EXPECT_EQ(first, (std::vector<std::vector<int>>{{269, 222, 469, 222}, {469, 147, 669, 147}}));
}

TEST(DrawGraph, StoragePenStaysNavyForTheAxes) {
  GroupFixture f("Zs", {{}, {}, {}, {}, {}, {0, 2, 3}});
  Drawn d = Draw(f);
  const DrawOp* legend = d.canvas.FindText("Zs");
  ASSERT_NE(legend, nullptr);
  // Series 6 takes the first legend place, because the series before it are absent.
  EXPECT_EQ(legend->x1, 85);
  EXPECT_EQ(legend->font, kNavy);
  const auto lines = d.canvas.Lines();
  EXPECT_EQ(lines.back().pen, kNavy);
  // The count is exact, so it also shows that the ticks are not drawn with this pen.
  EXPECT_EQ(LinesOf(d.canvas, kNavy, 1).size(), 2u + 2u);  // two curve segments, two axes
}

TEST(DrawGraph, NoData) {
  struct Case {
    const char* key;
    bool noGraph, outputPage, touched;
  };
  const Case cases[] = {
      {"Zs", true, false, false}, {"EaU", true, false, false}, {"CrA", true, false, true},
      {"Cxf", true, false, true}, {"Gd", true, false, true},    {"LrA", true, false, true},
      {"RrA", true, false, true}, {"It", true, false, true},    {"FfA", false, true, true},
      {"A", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Only zeros and values that do not apply; for "Gd" the level and storage
    // (series 5, 6) are not drawn and do not count.
    GroupFixture f(c.key, {{0, 0}, {-1, -1}, {0, 0}, {0, -1}, {0, 4}, {0, 0}, {0, 0}});
    // The 4 in series 5 makes the fixture flag that series as present, which would give the other
    // groups data to draw. Only "Gd" keeps the flag, to show that it is ignored there.
    if (std::string(c.key) != "Gd") f.group.SeriesPresent[5] = false;
    Drawn d = Draw(f);
    EXPECT_EQ(d.outcome.Message, "Only zero data present. Graph is not made");
    EXPECT_EQ(d.outcome.NoGraph, c.noGraph);
    EXPECT_EQ(d.outcome.ShowOutputPage, c.outputPage);
    EXPECT_FALSE(d.outcome.Complete);
    EXPECT_EQ(d.outcome.PictureTouched, c.touched);
    if (c.touched) {
      // Cleared, with the titles and nothing else.
      ASSERT_EQ(d.canvas.ops.size(), 3u);
      EXPECT_EQ(d.canvas.ops[1].text, "\"Title one\" ");
    } else {
      EXPECT_TRUE(d.canvas.ops.empty());
    }
  }
}

TEST(DrawGraph, GroupsWithoutValueOrTimeScaleDrawTheFrameQuietly) {
  // No time steps.
  GroupFixture none("CrA", {{}});
  none.group.Blocks = 0;
  Drawn d0 = Draw(none);
  // The water at the surface throughout.
  GroupFixture level("Dw", {{}, {}, {}, {}, {0, 0, 0}, {}});
  Drawn d1 = Draw(level);
  // Pointers let one loop check both drawings without copying their canvases.
  for (Drawn* d : {&d0, &d1}) {
    EXPECT_TRUE(d->outcome.Complete);
    EXPECT_FALSE(d->outcome.NoGraph);
    EXPECT_NE(d->canvas.FindText("Vandrel: /tmp/run.res"), nullptr);
    EXPECT_NE(d->canvas.FindText("Month"), nullptr);
    // Neither group has a range to scale by, so no value label appears. The second one still has
    // three time steps and keeps its time labels.
    EXPECT_TRUE(ValueLabels(d->canvas).empty());
    EXPECT_EQ(d->canvas.Fills().size(), 1u);  // the white background only
  }
  EXPECT_TRUE(d0.outcome.Message.empty());
  EXPECT_TRUE(d1.outcome.Message.empty());
  EXPECT_EQ(d0.canvas.Lines().size(), 2u);  // the two axes
  EXPECT_EQ(TimeLabels(d1.canvas), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(DrawGraph, TimeAxisFollowsTheGroupNotThePastValues) {
  // More blocks than values: nothing is drawn past the values at hand.
  GroupFixture more("Gd", {{1, 2, 3}});
  more.group.Blocks = 20;
  more.dm.Ntst = 50;  // the Input page's count plays no part
  Drawn dm = Draw(more);
  EXPECT_EQ(TimeLabels(dm.canvas), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(LinesOf(dm.canvas, kBlue, 1).size(), 2u + 3u + 5u + 2u);  // steps, time ticks, value ticks, axes

  // Fewer blocks than values: the curve stops at the last block.
  GroupFixture fewer("CrA", {{1, 2, 3, 4, 5}});
  fewer.group.Blocks = 3;
  Drawn df = Draw(fewer);
  EXPECT_EQ(TimeLabels(df.canvas), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(LinesOf(df.canvas, kBlue, 2).size(), 2u);
  // The last block, not the last value, lies at the right end of the axis: 3 of 3 blocks is x 670.
  EXPECT_EQ(df.canvas.FindText("3")->x1, 670 - 5);
}

// The picture is painted from the layout: every text drawn is a text of the
// layout, in its order, place, colour and weight, and every curve of the
// layout is drawn in its colour and pen width, its legend beside it.
TEST(GraphLayout, ThePictureIsPaintedFromTheLayout) {
  GroupFixture groups[] = {
      GroupFixture("CrA", {{1, 2, 3}, {0, 0, 0}, {0.5, 0.02, 0.01}}),
      GroupFixture("Cxf", {{1, 2, 3}, {2, 1, 0}, {0, 0, 0}, {0.1, 0.2, 0.3}, {3, 3, 3}}),
      GroupFixture("Gd", {{0.01, 0.02, 0.01}, {0, 0, 0}, {0, 0, 0}, {0.1, 0, 0.2}}),
      GroupFixture("A", {{50, 60, 70}, {20, 20, 20}, {30, 20, 10}}),
      GroupFixture("Dw", {{-0.4, -1.6, -1.0}}, 5),
      GroupFixture("Zs", {{0.2, 0.4, 0.1}}, 6),
      GroupFixture("It", {{0.1, 0.2, 0.3}, {0.01, 0.02, 0.03}}),
  };
  for (GroupFixture& f : groups) {
    SCOPED_TRACE(f.group.GroupKey);
    test::RecordingCanvas measure;
    GraphScale scale;
    // The layout uses this canvas only to measure. It must measure texts as the canvas in Draw
    // does, or label places and thinning could differ between the two.
    const GraphLayout layout = LayoutGraph(f.dm, f.group, f.dm.FileName, measure, scale);
    ASSERT_TRUE(layout.outcome.Complete);
    Drawn d = Draw(f);
    const auto drawn = d.canvas.Texts();
    ASSERT_EQ(drawn.size(), layout.texts.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const GraphText& t = layout.texts[i];
      SCOPED_TRACE(t.text);
      EXPECT_EQ(drawn[i].text, t.text);
      EXPECT_EQ(drawn[i].x1, t.x);
      EXPECT_EQ(drawn[i].y1, t.y);
      EXPECT_EQ(drawn[i].font, t.colour);
      EXPECT_EQ(drawn[i].bold, t.bold);
    }
    for (const GraphCurve& c : layout.curves) {
      SCOPED_TRACE(c.symbol);
      // Series are numbered from 1 here too, as in SeriesPresent and scale.Values.
      EXPECT_TRUE(f.group.SeriesPresent[c.series] || c.curve == CurveKind::kBars);
      EXPECT_EQ(c.values, std::vector<double>(scale.Values[c.series].begin(),
                                              scale.Values[c.series].begin() + layout.values));
      if (c.curve == CurveKind::kBars) {
        EXPECT_EQ(d.canvas.Fills().size(), 1u + layout.values);  // the background, one bar a value
        continue;
      }
      // This is a lower bound, because axes and ticks may share the curve's colour and width.
      EXPECT_GE(LinesOf(d.canvas, c.colour, c.penWidth).size(), static_cast<std::size_t>(layout.values - 1));
      // Guards the conversion below: a negative index would become a huge unsigned one.
      ASSERT_GE(c.legend, 0);
      const GraphText& legend = layout.texts[static_cast<std::size_t>(c.legend)];
      EXPECT_EQ(legend.role, GraphTextRole::kLegend);
      EXPECT_EQ(legend.colour, c.colour);
      EXPECT_EQ(legend.text.substr(0, c.symbol.size()), c.symbol);
      // The legend is longer than the symbol exactly when a factor is appended, as in "CrA*100".
      EXPECT_EQ(legend.text.size() > c.symbol.size(), c.scaleFactor != 1);
    }
    ASSERT_NE(layout.Text(GraphTextRole::kHeading), nullptr);
    EXPECT_EQ(layout.Text(GraphTextRole::kFooter)->text, "Vandrel: /tmp/run.res");
    EXPECT_EQ(layout.Text(GraphTextRole::kUnit)->text, "Month");
    EXPECT_EQ(layout.Texts(GraphTextRole::kTitle).size(), 2u);
    // Every group above has three values, few enough for each to get its label.
    EXPECT_EQ(layout.Texts(GraphTextRole::kTimeLabel).size(), 3u);
  }
}

// Nothing to draw: the layout says so and painting it leaves the picture.
TEST(GraphLayout, NoDataLeavesThePictureOrTheTitlesOnly) {
  GroupFixture zs("Zs", {{0, 0, 0}}, 6);
  test::RecordingCanvas canvas;
  GraphScale scale;
  const GraphLayout none = LayoutGraph(zs.dm, zs.group, zs.dm.FileName, canvas, scale);
  EXPECT_FALSE(none.outcome.PictureTouched);
  EXPECT_TRUE(none.texts.empty());
  PaintGraph(none, scale, canvas);
  // The canvas must still be empty here, since the second half of the test uses it again and
  // counts its texts.
  EXPECT_TRUE(canvas.ops.empty());

  GroupFixture cra("CrA", {{0, 0, 0}});
  const GraphLayout titles = LayoutGraph(cra.dm, cra.group, cra.dm.FileName, canvas, scale);
  // This group is cleared and titled but gets no frame, so the two titles are the only texts, both
  // in the layout and after painting.
  EXPECT_TRUE(titles.outcome.NoGraph && titles.outcome.PictureTouched && !titles.framed);
  EXPECT_EQ(titles.texts.size(), 2u);
  PaintGraph(titles, scale, canvas);
  EXPECT_EQ(canvas.Texts().size(), 2u);
}

}  // namespace
}  // namespace korvelin
