// Graphs on the offscreen platform: zoom, pan and reset by the operator's mouse and keys,
// bars from the zero line, the logarithmic value axis, the cursor read-out and the export
// of the plot as shown; then the program's waveform and spectrum view drawn through them,
// and the window kept drawing while the program computes a long spectrum.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/startup.h"
#include "resources/quenda_uir.h"
#include "shell/qt/graph_widget.h"
#include "shell/qt/picture_export.h"
#include "shell/qt/look.h"
#include "shell/qt/renderer.h"
#include "shell/ui/headless.h"
#include "state/state.h"
#include "tools/quenda-shots/view_capture.h"

namespace qtui {
namespace {

namespace v = res::view;

constexpr int kRed = 0xFF0000;

QString Num(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", x);
  return QString::fromLatin1(buf);
}

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

// The rows of pixel column `x` painted in the plots' red: first and last, or (-1, -1).
std::pair<int, int> RedRows(const QImage& img, int x) {
  int first = -1, last = -1;
  for (int y = 0; y < img.height(); ++y)
    if (IsRed(img.pixel(x, y))) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}

ui::Plot Bars(std::vector<double> x, std::vector<double> y) {
  ui::Plot p;
  p.x = std::move(x);
  p.y = std::move(y);
  p.colour = kRed;
  p.style = ui::PlotStyle::Bars;
  return p;
}

void Send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, mods);
  QCoreApplication::sendEvent(w, &e);
}

void Drag(QWidget* w, QPointF from, QPointF to, Qt::MouseButton button,
          Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Send(w, QEvent::MouseButtonPress, from, button, button, mods);
  Send(w, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button, mods);
  Send(w, QEvent::MouseMove, to, Qt::NoButton, button, mods);
  Send(w, QEvent::MouseButtonRelease, to, button, Qt::NoButton, mods);
}

void Wheel(QWidget* w, QPointF at, int notches, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, mods,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

void Key(QWidget* w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

void ExpectSpan(AxisSpan got, AxisSpan want, double tolerance) {
  EXPECT_NEAR(got.lo, want.lo, tolerance);
  EXPECT_NEAR(got.hi, want.hi, tolerance);
}

/// A graph on a canvas of its own, with a sibling graph as the panel's phase graph is.
class GraphTest : public testing::Test {
 protected:
  void SetUp() override {
    canvas_.resize(700, 400);
    graph_ = new GraphWidget(&canvas_);
    graph_->setGeometry(0, 0, 600, 320);
    sibling_ = new GraphWidget(&canvas_);
    sibling_->setGeometry(0, 0, 600, 320);
    sibling_->hide();
    graph_->SetAxisLabels(QStringLiteral("Time / s"), QStringLiteral("u1 / V"));
  }
  QRectF Area() const { return PlotArea(graph_->fontMetrics(), graph_->rect(), true); }
  /// The widget position of a data point, on the axes shown now (Y in data units).
  QPointF At(double x, double y) const {
    const AxisSpan sx = graph_->ShownX(), sy = graph_->ShownY();
    ValueRange rx, ry;
    rx.lo = sx.lo;
    rx.hi = sx.hi;
    ry.lo = log_ ? std::log10(sy.lo) : sy.lo;
    ry.hi = log_ ? std::log10(sy.hi) : sy.hi;
    return MapToArea(Area(), rx, ry, x, log_ ? std::log10(y) : y);
  }
  /// The point at fractions (fx, fy) of the data area, from its bottom left.
  QPointF Frac(double fx, double fy) const {
    const QRectF a = Area();
    return {a.left() + fx * a.width(), a.bottom() - fy * a.height()};
  }
  void SetLog(bool log) {
    log_ = log;
    graph_->SetLogY(log);
  }

  QWidget canvas_;
  GraphWidget* graph_ = nullptr;
  GraphWidget* sibling_ = nullptr;
  bool log_ = false;
};

TEST_F(GraphTest, WheelDragAndKeysZoomPanAndReset) {
  ui::Plot line;
  for (int i = 0; i <= 100; ++i) {
    line.x.push_back(i);
    line.y.push_back(std::sin(i / 10.0) * 10);
  }
  graph_->SetPlots({line});
  const AxisSpan x0 = graph_->ShownX(), y0 = graph_->ShownY();
  ExpectSpan(x0, {0, 100}, 1e-9);
  const double yspan = y0.hi - y0.lo;
  const double w = Area().width();
  struct Case {
    const char* name;
    std::function<void()> act;
    AxisSpan x, y;
  };
  const Case cases[] = {
      {"a notch in at a quarter: the data under the cursor stays",
       [&] { Wheel(graph_, Frac(0.25, 0.5), 1); }, {25 - 0.25 * 80, 25 + 0.75 * 80}, y0},
      {"with Ctrl the Y axis, around the cursor",
       [&] { Wheel(graph_, Frac(0.5, 0.5), 1, Qt::ControlModifier); },
       {0, 100}, {y0.lo + 0.1 * yspan, y0.hi - 0.1 * yspan}},
      {"a notch out", [&] { Wheel(graph_, Frac(0, 0), -1); }, {0, 125}, y0},
      {"a rubber band", [&] { Drag(graph_, Frac(0.2, 0.8), Frac(0.6, 0.3), Qt::LeftButton); },
       {20, 60}, {y0.lo + 0.3 * yspan, y0.lo + 0.8 * yspan}},
      {"a middle drag pans", [&] { Drag(graph_, Frac(0.5, 0.5), Frac(0.5, 0.5) + QPointF(w / 10, 0), Qt::MiddleButton); },
       {-10, 90}, y0},
      {"so does Shift and the left button",
       [&] { Drag(graph_, Frac(0.5, 0.5), Frac(0.5, 0.5) - QPointF(w / 5, 0), Qt::LeftButton, Qt::ShiftModifier); },
       {20, 120}, y0},
      {"the arrow keys pan a tenth", [&] { Key(graph_, Qt::Key_Right); }, {10, 110}, y0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graph_->ResetView();
    ASSERT_FALSE(graph_->zoomed());
    c.act();
    EXPECT_TRUE(graph_->zoomed());
    ExpectSpan(graph_->ShownX(), c.x, 0.02 * (c.x.hi - c.x.lo));
    ExpectSpan(graph_->ShownY(), c.y, 0.02 * yspan);
    // New samples of the same item keep the zoom; a double click shows them whole.
    graph_->SetPlots({line});
    ExpectSpan(graph_->ShownX(), c.x, 0.02 * (c.x.hi - c.x.lo));
    Send(graph_, QEvent::MouseButtonDblClick, Frac(0.5, 0.5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(graph_->zoomed());
    ExpectSpan(graph_->ShownX(), x0, 1e-9);
    ExpectSpan(graph_->ShownY(), y0, 1e-9);
  }
  // A band of a few pixels is a click, not a zoom; Home resets; another item resets.
  Drag(graph_, Frac(0.5, 0.5), Frac(0.5, 0.5) + QPointF(2, 2), Qt::LeftButton);
  EXPECT_FALSE(graph_->zoomed());
  Wheel(graph_, Frac(0.5, 0.5), 2);
  Key(graph_, Qt::Key_Home);
  EXPECT_FALSE(graph_->zoomed());
  Wheel(graph_, Frac(0.5, 0.5), 2);
  graph_->SetAxisLabels(QStringLiteral("Time / s"), QStringLiteral("i1 / A"));
  EXPECT_FALSE(graph_->zoomed());
}

TEST_F(GraphTest, BarsStandOnTheZeroLine) {
  graph_->SetAxisLabels(QStringLiteral("Frequency / Hz"), QStringLiteral("Phase / grad"));
  graph_->SetPlots({Bars({50, 100, 150, 200}, {90, -45, 0, 30})});
  // The zero line in view, and the outer bars whole inside the frame.
  EXPECT_LT(graph_->ShownY().lo, -45 + 1e-9);
  EXPECT_LT(graph_->ShownX().lo, 50 - 10);
  EXPECT_GT(graph_->ShownX().hi, 200 + 10);
  const QImage img = graph_->grab().toImage();
  const double zero = At(0, 0).y();
  for (auto [f, value] : {std::pair{50.0, 90.0}, {100.0, -45.0}, {200.0, 30.0}}) {
    SCOPED_TRACE(f);
    const QPointF top = At(f, value);
    const auto [first, last] = RedRows(img, static_cast<int>(std::lround(top.x())));
    EXPECT_NEAR(std::min(first, last), std::min(top.y(), zero), 2);
    EXPECT_NEAR(std::max(first, last), std::max(top.y(), zero), 2);
  }
  EXPECT_EQ(RedRows(img, static_cast<int>(std::lround(At(150, 0).x()))).first, -1)
      << "a line of amplitude 0 has no bar";
  EXPECT_EQ(RedRows(img, static_cast<int>(std::lround(At(75, 0).x()))).first, -1)
      << "nothing between the lines";
}

// Decades equally spaced: the tops of bars 1, 10, 100 and 1000 are evenly apart on a log
// axis, and crowd at the bottom on a linear one.
TEST_F(GraphTest, LogarithmicValueAxisSpacesDecadesEvenly) {
  graph_->SetAxisLabels(QStringLiteral("Frequency / Hz"), QStringLiteral("u1 / V"));
  graph_->SetPlots({Bars({1, 2, 3, 4}, {1, 10, 100, 1000})});
  for (bool log : {false, true}) {
    SCOPED_TRACE(log ? "log" : "linear");
    SetLog(log);
    const QImage img = graph_->grab().toImage();
    std::vector<int> tops;
    for (double x : {1.0, 2.0, 3.0, 4.0})
      tops.push_back(RedRows(img, static_cast<int>(std::lround(At(x, 1).x()))).first);
    const int bottom = static_cast<int>(Area().bottom());
    if (log) {
      for (int t : tops) EXPECT_GT(t, 0);
      ExpectSpan(graph_->ShownY(), {0.1, 10000}, 1e-9);  // whole decades, the lowest bar showing
      EXPECT_NEAR(tops[0] - tops[1], tops[1] - tops[2], 2);
      EXPECT_NEAR(tops[1] - tops[2], tops[2] - tops[3], 2);
      EXPECT_GT(bottom - tops[0], 20);
    } else {
      EXPECT_LT(bottom - tops[2], (bottom - tops[3]) / 5);
    }
  }
  // A log axis leaves out what it cannot show, and a rubber band zooms in decades.
  graph_->SetPlots({Bars({1, 2, 3}, {0, -5, 100})});
  ExpectSpan(graph_->ShownY(), {10, 1000}, 1e-9);
  Drag(graph_, Frac(0.1, 0.5), Frac(0.9, 1.0), Qt::LeftButton);
  ExpectSpan(graph_->ShownY(), {100, 1000}, 1);
}

TEST_F(GraphTest, CursorReadsTheNearestPointAndTheSiblingsValueAtIt) {
  graph_->SetAxisLabels(QStringLiteral("Frequency / Hz"), QStringLiteral("u1 / V"));
  sibling_->SetAxisLabels(QStringLiteral("Frequency / Hz"), QStringLiteral("Phase / grad"));
  const std::vector<double> f = {0, 50, 100, 150};
  graph_->SetPlots({Bars(f, {0.5, 229.87, 0.25, 11.5})});
  sibling_->SetPlots({Bars(f, {0, -90, 12.5, 45})});
  // A little off the bar of 50 Hz, below its top: the bar is still the nearest line.
  Send(graph_, QEvent::MouseMove, At(50, 100) + QPointF(6, 0), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(graph_->read_out(),
            QStringLiteral("Frequency / Hz = 50\nu1 / V = 229.87\nPhase / grad = -90"));
  // A sibling over other frequencies has nothing to add; off the plot nothing is read.
  sibling_->SetPlots({Bars({0, 50, 100, 151}, {0, -90, 12.5, 45})});
  Send(graph_, QEvent::MouseMove, At(150, 0), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(graph_->read_out(), QStringLiteral("Frequency / Hz = 150\nu1 / V = 11.5"));
  EXPECT_EQ(graph_->ReadOutAt(QPointF(2, 2)), QString());
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(graph_, &leave);
  EXPECT_EQ(graph_->read_out(), QString());
}

TEST_F(GraphTest, ExportWritesThePlotAsShownAsPngAndSvg) {
  graph_->SetAxisLabels(QStringLiteral("Frequency / Hz"), QStringLiteral("u1 / V"));
  graph_->SetPlots({Bars({50, 100, 150}, {230, 20, 10})});
  Wheel(graph_, Frac(0.2, 0.5), 1);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString png = dir.filePath(QStringLiteral("spectrum.png"));
  const QString svg = dir.filePath(QStringLiteral("spectrum.svg"));
  ASSERT_TRUE(graph_->ExportPng(png));
  ASSERT_TRUE(graph_->ExportSvg(svg));
  const QImage img(png);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), graph_->size() * 2);
  int red = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) red += IsRed(img.pixel(x, y));
  EXPECT_GT(red, 100);
  // The picture is the zoomed plot without the screen's marks: as the widget paints it
  // without them, pixel for pixel.
  QImage screen(graph_->size() * 2, QImage::Format_RGB32);
  screen.setDevicePixelRatio(2);
  {
    QPainter p(&screen);
    graph_->Draw(p, graph_->rect(), false);
  }
  EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), screen);
  QSvgRenderer drawing(svg);
  EXPECT_TRUE(drawing.isValid());
  EXPECT_EQ(drawing.viewBoxF(), QRectF(QPointF(0, 0), QSizeF(graph_->size())));
  QFile file(svg);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("<title>u1 / V</title>"));
  EXPECT_TRUE(text.contains("Frequency / Hz"));
  EXPECT_FALSE(graph_->ExportPng(dir.filePath(QStringLiteral("missing/folder/x.png"))));
}

// A zoomed curve of many points written as a drawing stays inside the plot area (a
// drawing keeps no clip of its own) and holds about as many points as it has pixels.
TEST_F(GraphTest, SvgOfAZoomedDenseCurveIsCutAtThePlotArea) {
  ui::Plot wave;
  for (int i = 0; i < 20000; ++i) {
    wave.x.push_back(i * 1e-4);
    wave.y.push_back(300 * std::sin(i * 1e-3));
  }
  wave.colour = kRed;
  graph_->SetPlots({wave});
  Wheel(graph_, Frac(0.5, 0.5), 3, Qt::ControlModifier);  // the values' axis zoomed in
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString svg = dir.filePath(QStringLiteral("wave.svg"));
  ASSERT_TRUE(graph_->ExportSvg(svg));
  EXPECT_LT(QFileInfo(svg).size(), 200'000);
  QSvgRenderer drawing(svg);
  ASSERT_TRUE(drawing.isValid());
  QImage picture(graph_->size(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter p(&picture);
    drawing.render(&p);
  }
  // The plot as the screen shows it: red only where it is red on the screen, give or
  // take a pixel of smoothing.
  QImage screen(graph_->size(), QImage::Format_RGB32);
  {
    QPainter p(&screen);
    graph_->Draw(p, graph_->rect(), false);
  }
  int red = 0;
  for (int y = 1; y + 1 < picture.height(); ++y)
    for (int x = 1; x + 1 < picture.width(); ++x) {
      if (!IsRed(picture.pixel(x, y))) continue;
      ++red;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = IsRed(screen.pixel(x + dx, y + dy));
      EXPECT_TRUE(near) << "red at " << x << "," << y << " outside the plot";
      if (!near) return;
    }
  EXPECT_GT(red, 100);
}

TEST(PictureExport, ANameWithoutExtensionGetsTheFormats) {
  EXPECT_EQ(WithSuffix(QStringLiteral("/tmp/trends"), true), QStringLiteral("/tmp/trends.svg"));
  EXPECT_EQ(WithSuffix(QStringLiteral("/tmp/trends"), false), QStringLiteral("/tmp/trends.png"));
  EXPECT_EQ(WithSuffix(QStringLiteral("/tmp/run.1/plot.svg"), true), QStringLiteral("/tmp/run.1/plot.svg"));
  EXPECT_EQ(WithSuffix(QStringLiteral("/tmp/run.1/plot"), false), QStringLiteral("/tmp/run.1/plot.png"));
}

// ---- the program's view panel ----------------------------------------------------------

class ViewPanel : public testing::Test {
 protected:
  void SetUp() override {
    h_.op.SetFailHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    renderer_ = std::make_unique<Renderer>(h_.ui, RendererOptions{0});
    ASSERT_EQ(app::StartQuenda(h_.ui, *state_), 0);
    h_.ui.RemovePopup(0);
    view_ = state_->panels.panelView;
    view_capture::Put(h_.ui, *state_, capture_);
    renderer_->Flush();
  }
  void TearDown() override { renderer_.reset(); }

  GraphWidget* Graph(int control) {
    return dynamic_cast<GraphWidget*>(renderer_->ControlWidget(view_, control));
  }
  int Show(view_capture::Shown shown) {
    const int rc = view_capture::Show(h_.ui, *state_, shown);
    renderer_->Flush();
    return rc;
  }
  /// The pixel of a data point of `g` on its linear axes.
  static QPointF At(GraphWidget* g, double x, double y) {
    const AxisSpan sx = g->ShownX(), sy = g->ShownY();
    ValueRange rx, ry;
    rx.lo = sx.lo;
    rx.hi = sx.hi;
    ry.lo = sy.lo;
    ry.hi = sy.hi;
    return MapToArea(PlotArea(g->fontMetrics(), g->rect(), true), rx, ry, x, y);
  }

  ui::Headless h_;
  std::unique_ptr<state::State> state_ = std::make_unique<state::State>();
  std::unique_ptr<Renderer> renderer_;
  view_capture::Capture capture_;
  int view_ = 0;
};

TEST_F(ViewPanel, WaveformShowsTheSamplesOverTimeAndReadsThemOut) {
  ASSERT_EQ(Show({}), 0);
  GraphWidget* g = Graph(v::kGraph);
  ASSERT_TRUE(g && g->isVisibleTo(renderer_->Canvas(view_)));
  ASSERT_EQ(g->plots().size(), 1u);
  EXPECT_EQ(g->plots()[0].style, ui::PlotStyle::Line);
  EXPECT_EQ(g->y_label(), QStringLiteral("u1 / V"));
  ExpectSpan(g->ShownX(), {-0.05, 0.1499}, 1e-9);
  // The sample at the trigger point plus 3 ms, read out under the cursor.
  const int k = capture_.before + 30;
  const double t = 0.003, u = state_->retrieval.psamples[k];
  Send(g, QEvent::MouseMove, At(g, t, u) + QPointF(0, -25), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(g->read_out(), QStringLiteral("Time / s = ") + Num(t) + QStringLiteral("\nu1 / V = ") + Num(u));
}

TEST_F(ViewPanel, SpectraAreBarsReadOutWithTheirPhaseAndTheYAxisFollowsTheMapping) {
  ASSERT_EQ(Show({.spectrum = true}), 0);
  // What was drawn, as the model recorded it: bars, amplitude and phase over one set of lines.
  const auto amp = h_.ui.ViewControl(view_, v::kGraph), phase = h_.ui.ViewControl(view_, v::kPhaseGraph);
  ASSERT_TRUE(amp && phase && amp->plots.size() == 1 && phase->plots.size() == 1);
  EXPECT_EQ(amp->plots[0].style, ui::PlotStyle::Bars);
  EXPECT_EQ(phase->plots[0].style, ui::PlotStyle::Bars);
  EXPECT_EQ(amp->plots[0].x, phase->plots[0].x);
  ASSERT_EQ(amp->plots[0].x.size(), 1000u);  // 2000 samples: lines 5 Hz apart
  EXPECT_FALSE(amp->y_log);
  const std::size_t line = 10;  // 50 Hz
  ASSERT_DOUBLE_EQ(amp->plots[0].x[line], 50.0);
  EXPECT_NEAR(amp->plots[0].y[line], capture_.rms, 1e-3);

  GraphWidget* g = Graph(v::kGraph);
  ASSERT_TRUE(g && g->isVisibleTo(renderer_->Canvas(view_)));
  EXPECT_EQ(g->plots()[0].style, ui::PlotStyle::Bars);
  EXPECT_NEAR(g->ShownY().lo, 0, 1e-9);  // from the zero line
  Send(g, QEvent::MouseMove, At(g, 50, capture_.rms / 2), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(g->read_out(), QStringLiteral("Frequency / Hz = 50\nu1 / V = ") + Num(amp->plots[0].y[line]) +
                               QStringLiteral("\nPhase / grad = ") + Num(phase->plots[0].y[line]));

  // The operator's log switch: the model maps Y logarithmically and the axis shows decades.
  h_.ui.SetValue(view_, v::kLogScale, 1);
  h_.ui.CallCtrlCallback(view_, v::kLogScale, ui::Event::Commit, 0, 0);
  renderer_->Flush();
  EXPECT_TRUE(h_.ui.ViewControl(view_, v::kGraph)->y_log);
  const double top = std::log10(g->ShownY().hi), bottom = std::log10(g->ShownY().lo);
  EXPECT_DOUBLE_EQ(top, std::ceil(std::log10(capture_.rms)));
  EXPECT_NEAR(bottom, std::round(bottom), 1e-9);

  // The phase graph instead of the amplitude; it reads the amplitude back.
  ASSERT_EQ(Show({.spectrum = true, .phase = true}), 0);
  GraphWidget* pg = Graph(v::kPhaseGraph);
  ASSERT_TRUE(pg && pg->isVisibleTo(renderer_->Canvas(view_)));
  EXPECT_FALSE(g->isVisibleTo(renderer_->Canvas(view_)));
  EXPECT_LT(pg->ShownY().lo, 0);
  EXPECT_GT(pg->ShownY().hi, 0);
  Send(pg, QEvent::MouseMove, At(pg, 50, 0), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(pg->read_out(), QStringLiteral("Frequency / Hz = 50\nPhase / grad = ") +
                                Num(phase->plots[0].y[line]) + QStringLiteral("\nu1 / V = ") +
                                Num(amp->plots[0].y[line]));
}

// The caption above the main graph names what it shows.
TEST_F(ViewPanel, TheMainGraphsCaptionFollowsTheView) {
  const auto shown_captions = [&] {
    QStringList texts;
    for (const QLabel* label : renderer_->Canvas(view_)->findChildren<QLabel*>())
      if (label->isVisibleTo(renderer_->Canvas(view_))) texts << label->text();
    return texts;
  };
  const QString waveform = QStringLiteral("Waveform"), amplitude = QStringLiteral("Amplitude spectrum");
  ASSERT_EQ(Show({}), 0);
  EXPECT_TRUE(shown_captions().contains(waveform));
  EXPECT_FALSE(shown_captions().contains(amplitude));
  ASSERT_EQ(Show({.spectrum = true}), 0);
  EXPECT_TRUE(shown_captions().contains(amplitude));
  EXPECT_FALSE(shown_captions().contains(waveform));
  ASSERT_EQ(Show({}), 0);
  EXPECT_TRUE(shown_captions().contains(waveform));
}

/// Passes the model's changes on to the renderer; holds the program's thread at the first
/// progress it reports mid-computation until the window has shown it.
class HoldAtProgress final : public ui::Listener {
 public:
  HoldAtProgress(ui::Ui& ui, Renderer& r, int panel) : ui_(ui), r_(r), panel_(panel) {}
  void PanelChanged(int p) override { r_.PanelChanged(p); }
  void ControlChanged(int p, int c) override {
    r_.ControlChanged(p, c);
    if (p != panel_ || c != v::kProgress) return;
    ui::Value value;
    ui_.GetValue(p, c, &value);
    const int percent = std::get<int>(value);
    std::unique_lock lock(mu_);
    if (held_ || percent <= 0 || percent >= 100) return;
    held_ = percent;
    cv_.notify_all();
    // Bounded: a window that never shows it fails the test instead of hanging it.
    cv_.wait_for(lock, std::chrono::seconds(20), [&] { return released_; });
  }
  void MenuChanged(int m) override { r_.MenuChanged(m); }
  void ToolbarChanged(int t) override { r_.ToolbarChanged(t); }
  void ProgressChanged(int d) override { r_.ProgressChanged(d); }
  void StdioChanged() override { r_.StdioChanged(); }
  void CursorChanged(bool wait) override { r_.CursorChanged(wait); }
  void Quit() override { r_.Quit(); }
  void BusyChanged(bool busy) override { r_.BusyChanged(busy); }

  int held() {
    std::lock_guard lock(mu_);
    return held_;
  }
  void Release() {
    std::lock_guard lock(mu_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  ui::Ui& ui_;
  Renderer& r_;
  const int panel_;
  std::mutex mu_;
  std::condition_variable cv_;
  int held_ = 0;
  bool released_ = false;
};

// The program computes on its own thread (the desktop binds it as the model's UI thread):
// while a spectrum of line sums is under way the window redraws and shows its progress.
TEST_F(ViewPanel, WindowShowsTheProgressWhileTheProgramComputesALongSpectrum) {
  capture_.f = 49.7f;  // lines at multiples of it fall between the transform's bins
  capture_.samples = 40000;
  view_capture::Put(h_.ui, *state_, capture_);
  ASSERT_EQ(Show({}), 0);  // the waveform sets the bounds' range
  h_.ui.SetValue(view_, v::kUpperBound, 5000.0);
  h_.ui.SetValue(view_, v::kPeriods, 180);
  h_.ui.SetValue(view_, v::kSpectrum, 1);
  h_.ui.CallCtrlCallback(view_, v::kSpectrum, ui::Event::Commit, 0, 0);
  h_.ui.SetValue(view_, v::kZeroCrossing, 1);
  renderer_->Flush();
  HoldAtProgress hold(h_.ui, *renderer_, view_);
  h_.ui.SetListener(&hold);
  int rc = -2;
  std::thread program([&] {
    h_.ui.BindUiThread();
    rc = h_.ui.CallCtrlCallback(view_, v::kItemList, ui::Event::ValueChanged, 0, 0);
  });
  auto* progress = qobject_cast<QSpinBox*>(renderer_->ControlWidget(view_, v::kProgress));
  ASSERT_NE(progress, nullptr);
  // Bounded by real events: the program reaches its first progress, the window shows it.
  bool shown = false;
  for (int turn = 0; turn < 200000 && !shown; ++turn) {
    QCoreApplication::processEvents();
    renderer_->Flush();
    const int held = hold.held();
    shown = held > 0 && progress->isVisibleTo(renderer_->Canvas(view_)) && progress->value() == held;
    if (!held) std::this_thread::yield();
  }
  const int held = hold.held();
  hold.Release();
  program.join();
  h_.ui.BindUiThread();
  h_.ui.SetListener(renderer_.get());
  renderer_->Flush();
  EXPECT_TRUE(shown) << "held at " << held << " %, shown " << progress->value();
  EXPECT_GT(held, 0);
  EXPECT_LT(held, 100);
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(progress->isVisibleTo(renderer_->Canvas(view_)));
  EXPECT_EQ(h_.ui.ViewControl(view_, v::kGraph)->plots.at(0).style, ui::PlotStyle::Bars);
}

}  // namespace
}  // namespace qtui
