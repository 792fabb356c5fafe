// Draws the toolbar icons and writes them as buttons/<name>.ico, each file holding a
// 24x24 and a 32x32 image; with APPDIR also the application icon as
// APPDIR/hicolor/<n>x<n>/apps/quenda.png in the icon theme's sizes.
// Usage: quenda_make_icons OUTDIR [APPDIR]
//
// Glyphs are drawn on a 32-unit grid in one palette so the toolbar reads as one set.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Shared palette of the glyphs. Shades needed in one place are given there or derived with
// darker().
const QColor kInk(0x1f, 0x3a, 0x5f);      // outlines
const QColor kPaper(0xf4, 0xf6, 0xf9);    // fills of sheets and screens
const QColor kBlue(0x2f, 0x7f, 0xd0);
const QColor kGreen(0x2e, 0xa0, 0x43);
const QColor kRed(0xd2, 0x3a, 0x2f);
const QColor kAmber(0xe8, 0x9a, 0x1a);
const QColor kScreen(0x12, 0x2a, 0x1c);

using Glyph = std::function<void(QPainter&)>;

// Widths are in grid units, because Render scales the painter: a width of 2.0 is 2 px in the 32 px
// image and 1.5 px in the 24 px one. Round caps reach half the width beyond a line's end.
QPen Pen(const QColor& c, double w = 2.0) {
  QPen p(c, w);
  p.setCapStyle(Qt::RoundCap);
  p.setJoinStyle(Qt::RoundJoin);
  return p;
}

// r is half the side of the square the cross spans. Centre (22, 22) with r = 5 runs from 17 to 27,
// and the caps add 1.6, so it ends at 28.6, inside the 32-unit grid.
void Cross(QPainter& p, QPointF c, double r) {
  p.setPen(Pen(kRed, 3.2));
  p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
  p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
}

/// Front of an analyzer: housing, display and two knobs.
void Instrument(QPainter& p) {
  // The housing covers x 3 to 25 and y 7 to 24. The strip to its right and above stays free for
  // what the callers add, such as the plug in ifsetup.ico and the triangle in initvaro.ico.
  p.setPen(Pen(kInk));
  p.setBrush(QColor(0xd9, 0xdf, 0xe7));
  p.drawRoundedRect(QRectF(3, 7, 22, 17), 2.5, 2.5);
  p.setBrush(kScreen);
  p.drawRect(QRectF(6, 10, 11, 8));
  p.setBrush(kBlue);
  // A thin outline, because the knobs are small: of the 1.8 radius the pen covers the outer 0.6.
  p.setPen(Pen(kInk, 1.2));
  p.drawEllipse(QPointF(21, 12), 1.8, 1.8);
  p.drawEllipse(QPointF(21, 19), 1.8, 1.8);
  p.setPen(Pen(QColor(0x6c, 0xe0, 0x8a), 1.3));
  p.drawLine(QPointF(7.5, 15.5), QPointF(10, 12.5));
  p.drawLine(QPointF(10, 12.5), QPointF(12.5, 15.5));
  p.drawLine(QPointF(12.5, 15.5), QPointF(15.5, 12.5));
}

/// A sheet with text lines; `lines` of them.
void Sheet(QPainter& p, int lines) {
  p.setPen(Pen(kInk));
  p.setBrush(kPaper);
  p.drawRoundedRect(QRectF(5, 3, 20, 26), 1.5, 1.5);
  p.setPen(Pen(kBlue, 2.0));
  // Lines lie 5 units apart from y = 9, so four of them end at y = 24. A fifth would fall on the
  // sheet's lower edge at 29.
  for (int i = 0; i < lines; ++i) p.drawLine(QPointF(9, 9 + 5 * i), QPointF(21, 9 + 5 * i));
}

/// A chart frame with a curve.
void Chart(QPainter& p) {
  p.setPen(Pen(kInk));
  p.setBrush(kPaper);
  p.drawRect(QRectF(3, 4, 24, 20));
  QPainterPath curve;
  curve.moveTo(6, 19);
  curve.cubicTo(10, 4, 14, 4, 17, 14);
  curve.cubicTo(19, 20, 22, 18, 25, 9);
  // Without this the paper brush would fill the open curve, since drawPath closes a path for
  // filling.
  p.setBrush(Qt::NoBrush);
  p.setPen(Pen(kBlue, 2.2));
  p.drawPath(curve);
}

// One full period from x0 to x1 in 40 straight pieces. The sine is subtracted because y grows
// downwards, so the curve rises first: Sine(5, 27, 16, 7) peaks at (10.5, 9) and has its trough at
// (21.5, 23).
QPainterPath Sine(double x0, double x1, double mid, double amp) {
  QPainterPath path;
  for (int i = 0; i <= 40; ++i) {
    const double x = x0 + (x1 - x0) * i / 40.0;
    const double y = mid - amp * std::sin(2 * M_PI * i / 40.0);
    // The first point must be a move, or the path would begin with a line from (0, 0).
    if (i == 0) path.moveTo(x, y); else path.lineTo(x, y);
  }
  return path;
}

// An output file name and the function that paints its picture on the 32-unit grid.
struct Icon {
  const char* file;
  Glyph draw;
};

// Later shapes cover earlier ones, so the order of calls within a glyph matters. Render gives each
// drawing a new painter, so pens and brushes left set by one glyph do not reach the next.
std::vector<Icon> Icons() {
  return {
      {"ifsetup.ico",
       [](QPainter& p) {
         Instrument(p);
         p.setPen(Pen(kInk, 2.2));
         p.drawLine(QPointF(25, 15), QPointF(29, 15));
         p.drawLine(QPointF(29, 15), QPointF(29, 4));
         // The plug is painted after the cable and hides its end: the cable stops at (29, 4),
         // inside the box that is centred on x = 29.
         p.setBrush(kAmber);
         p.setPen(Pen(kInk, 1.2));
         p.drawRect(QRectF(26.5, 1.5, 5, 4));
       }},
      {"save.ico",
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kBlue);
         QPainterPath body;
         body.moveTo(4, 4);
         body.lineTo(24, 4);
         body.lineTo(28, 8);
         body.lineTo(28, 28);
         body.lineTo(4, 28);
         body.closeSubpath();
         p.drawPath(body);
         p.setBrush(kPaper);
         p.drawRect(QRectF(9, 4, 13, 8));
         p.drawRect(QRectF(8, 17, 16, 11));
         p.setBrush(kInk);
         p.drawRect(QRectF(17, 6, 3, 4));
       }},
      {"opencfg.ico",
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         // A darker shade sets the folder's back apart from the front that is painted over it.
         p.setBrush(kAmber.darker(115));
         QPainterPath back;
         back.moveTo(3, 8);
         back.lineTo(11, 8);
         back.lineTo(13, 11);
         back.lineTo(25, 11);
         back.lineTo(25, 26);
         back.lineTo(3, 26);
         back.closeSubpath();
         p.drawPath(back);
         p.setBrush(kAmber);
         // The front shares the bottom edge of the back, x 3 to 25 at y = 26, but its top edge is
         // shifted 5 units to the right, which makes the folder look open.
         QPainterPath front;
         front.moveTo(3, 26);
         front.lineTo(8, 15);
         front.lineTo(30, 15);
         front.lineTo(25, 26);
         front.closeSubpath();
         p.drawPath(front);
       }},
      {"delete_it.ico",
       [](QPainter& p) {
         Sheet(p, 4);
         // A small cross near the corner, against the large one in the middle of delete.ico, tells
         // the two icons apart.
         Cross(p, QPointF(22, 22), 5);
       }},
      {"delete_same.ico",
       [](QPainter& p) {
         Sheet(p, 4);
         p.setPen(Pen(kRed, 2.0));
         // These two strokes lie exactly on the second and fourth lines of Sheet, at 9 + 5 x 1 =
         // 14 and 9 + 5 x 3 = 24, and have the same width, so they cover the blue. They must move
         // if the line spacing in Sheet changes.
         p.drawLine(QPointF(9, 14), QPointF(21, 14));
         p.drawLine(QPointF(9, 24), QPointF(21, 24));
         p.setPen(Pen(kRed, 1.6));
         // Two equals signs, one beside each red line.
         p.drawLine(QPointF(24, 13), QPointF(28, 13));
         p.drawLine(QPointF(24, 16), QPointF(28, 16));
         p.drawLine(QPointF(24, 23), QPointF(28, 23));
         p.drawLine(QPointF(24, 26), QPointF(28, 26));
       }},
      {"delete.ico",
       [](QPainter& p) {
         Sheet(p, 4);
         Cross(p, QPointF(16, 16), 8);
       }},
      {"scope.ico",
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kScreen);
         p.drawRoundedRect(QRectF(3, 5, 26, 22), 3, 3);
         p.setPen(Pen(QColor(0x3c, 0x6e, 0x4c), 0.8));
         for (int x = 9; x < 29; x += 6) p.drawLine(QPointF(x, 7), QPointF(x, 25));
         // The centre line is at y = 16, the same middle value the sine below is given.
         p.drawLine(QPointF(5, 16), QPointF(27, 16));
         p.setPen(Pen(QColor(0x6c, 0xe0, 0x8a), 2.0));
         p.setBrush(Qt::NoBrush);
         p.drawPath(Sine(5, 27, 16, 7));
       }},
      {"trig.ico",
       [](QPainter& p) {
         p.setPen(Pen(kBlue, 2.4));
         p.drawPolyline(QPolygonF({QPointF(3, 24), QPointF(14, 24), QPointF(18, 8),
                                   QPointF(29, 8)}));
         p.setPen(Pen(kRed, 1.6));
         // The level line crosses the slope halfway between 24 and 8. At y = 16 the slope is at x
         // = 16, which is where the triangle's tip is placed.
         p.drawLine(QPointF(3, 16), QPointF(29, 16));
         p.setBrush(kRed);
         p.setPen(Qt::NoPen);
         p.drawPolygon(QPolygonF({QPointF(16, 16), QPointF(11, 11), QPointF(11, 21)}));
       }},
      {"cont.ico",
       [](QPainter& p) {
         p.setBrush(Qt::NoBrush);
         p.setPen(Pen(kGreen, 3.0));
         // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
         // The arc starts at 60 degrees and runs 280, which leaves a gap of 80. The arrowhead
         // below sits at its start, near (21.5, 6.5).
         p.drawArc(QRectF(5, 5, 22, 22), 60 * 16, 280 * 16);
         p.setBrush(kGreen);
         p.setPen(Qt::NoPen);
         p.drawPolygon(QPolygonF({QPointF(17, 1), QPointF(24, 6.5), QPointF(16, 10)}));
       }},
      {"step.ico",
       [](QPainter& p) {
         p.setPen(Pen(kBlue, 3.0));
         p.setBrush(Qt::NoBrush);
         p.drawPolyline(QPolygonF({QPointF(3, 27), QPointF(10, 27), QPointF(10, 19),
                                   QPointF(17, 19), QPointF(17, 11), QPointF(24, 11),
                                   QPointF(24, 4), QPointF(29, 4)}));
       }},
      {"viewplot.ico",
       [](QPainter& p) {
         p.setPen(Pen(kInk, 1.2));
         p.drawLine(QPointF(3, 16), QPointF(29, 16));
         p.setPen(Pen(kBlue, 1.8));
         p.setBrush(Qt::NoBrush);
         p.drawPath(Sine(3, 29, 16, 10));
         p.setPen(Pen(kInk, 1.0));
         p.setBrush(kAmber);
         // Nine dots at eighths of the period, worked out with the same numbers as the Sine call
         // above so that they lie on the curve: i = 2 gives (9.5, 6), its peak.
         for (int i = 0; i <= 8; ++i) {
           const double x = 3 + 26.0 * i / 8;
           const double y = 16 - 10 * std::sin(2 * M_PI * i / 8);
           p.drawEllipse(QPointF(x, y), 2.0, 2.0);
         }
       }},
      {"initvaro.ico",
       [](QPainter& p) {
         Instrument(p);
         p.setBrush(kGreen);
         p.setPen(Pen(kInk, 1.0));
         p.drawPolygon(QPolygonF({QPointF(23, 1), QPointF(31, 6), QPointF(23, 11)}));
       }},
      {"go.ico",
       [](QPainter& p) {
         p.setPen(Pen(kGreen.darker(140), 1.6));
         p.setBrush(kGreen);
         p.drawPolygon(QPolygonF({QPointF(8, 4), QPointF(28, 16), QPointF(8, 28)}));
       }},
      {"interrupt.ico",
       [](QPainter& p) {
         p.setPen(Pen(kAmber.darker(140), 1.6));
         p.setBrush(kAmber);
         // The bars span 7 to 14 and 18 to 25, which leaves a gap of 4 centred on x = 16.
         p.drawRoundedRect(QRectF(7, 5, 7, 22), 1.5, 1.5);
         p.drawRoundedRect(QRectF(18, 5, 7, 22), 1.5, 1.5);
       }},
      {"stop.ico",
       [](QPainter& p) {
         p.setPen(Pen(kRed.darker(140), 1.6));
         p.setBrush(kRed);
         p.drawRoundedRect(QRectF(6, 6, 20, 20), 2.5, 2.5);
       }},
      {"viewp.ico",
       [](QPainter& p) {
         Chart(p);
         p.setBrush(kGreen);
         p.setPen(Pen(kInk, 1.0));
         // The badge covers the chart's lower right corner. delp.ico uses the same circle in red
         // and leaves out the vertical stroke, giving a minus instead of a plus.
         p.drawEllipse(QPointF(25, 25), 5, 5);
         p.setPen(Pen(Qt::white, 1.8));
         p.drawLine(QPointF(22.5, 25), QPointF(27.5, 25));
         p.drawLine(QPointF(25, 22.5), QPointF(25, 27.5));
       }},
      {"delp.ico",
       [](QPainter& p) {
         Chart(p);
         p.setBrush(kRed);
         p.setPen(Pen(kInk, 1.0));
         p.drawEllipse(QPointF(25, 25), 5, 5);
         p.setPen(Pen(Qt::white, 1.8));
         p.drawLine(QPointF(22.5, 25), QPointF(27.5, 25));
       }},
      {"clear.ico",
       [](QPainter& p) {
         p.setPen(Pen(kInk));
         p.setBrush(kPaper);
         p.drawRect(QRectF(3, 3, 20, 20));
         p.setPen(Pen(kBlue, 1.2));
         // Inner grid lines at 8, 13 and 18 divide the sheet, which runs from 3 to 23.
         for (int i = 1; i < 4; ++i) {
           p.drawLine(QPointF(3, 3 + 5 * i), QPointF(23, 3 + 5 * i));
           p.drawLine(QPointF(3 + 5 * i, 3), QPointF(3 + 5 * i, 23));
         }
         p.save();
         // Move first, then turn: the rectangles below are given around (21, 21) and tilted 40
         // degrees counter-clockwise. They meet at x = 2 in that frame.
         p.translate(21, 21);
         p.rotate(-40);
         p.setPen(Pen(kInk, 1.2));
         p.setBrush(QColor(0xf0, 0x8c, 0xa8));
         p.drawRoundedRect(QRectF(-8, -4, 10, 8), 1.5, 1.5);
         p.setBrush(kBlue);
         p.drawRoundedRect(QRectF(2, -4, 7, 8), 1.5, 1.5);
         p.restore();
       }},
      {"note.ico",
       [](QPainter& p) {
         Sheet(p, 4);
         p.setPen(Pen(kInk, 1.2));
         p.setBrush(kAmber);
         p.save();
         // The pencil is described upright around its own origin and turned 45 degrees clockwise.
         // Its tip at (0, 8) lands near (16.3, 25.7), on the sheet.
         p.translate(22, 20);
         p.rotate(45);
         p.drawRect(QRectF(-2, -10, 4, 14));
         p.setBrush(kInk);
         p.drawPolygon(QPolygonF({QPointF(-2, 4), QPointF(2, 4), QPointF(0, 8)}));
         p.restore();
       }},
  };
}

/// The application: an analyzer's screen with a voltage wave and the power drawn from
/// it, on a tile that reads at every size from 16 px up.
void AppIcon(QPainter& p) {
  p.setPen(Pen(kInk, 1.0));
  p.setBrush(kBlue);
  p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
  p.setBrush(kScreen);
  p.setPen(Pen(kPaper, 1.6));
  p.drawRoundedRect(QRectF(5, 6, 22, 18), 2, 2);
  p.setBrush(Qt::NoBrush);
  p.setPen(Pen(QColor(0x6c, 0xe0, 0x8a), 1.8));
  // The wave stays within the screen, y 6 to 24: it swings from 9 to 21 around 15.
  p.drawPath(Sine(7, 25, 15, 6));
  p.setPen(Pen(kAmber, 1.8));
  QPainterPath power;
  power.moveTo(7, 21);
  power.cubicTo(13, 21, 13, 11, 19, 11);
  power.lineTo(25, 11);
  p.drawPath(power);
  p.setBrush(kPaper);
  p.setPen(Pen(kInk, 0.8));
  for (double x : {9.0, 16.0, 23.0}) p.drawEllipse(QPointF(x, 27.5), 1.4, 1.4);
}

// Draws the glyph afresh for the given size instead of resizing a finished picture, so lines are
// smoothed for the pixels they land on.
QImage Render(const Glyph& draw, int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so it is cleared before anything is painted.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  draw(p);
  // The painter must let go of the image before it is returned.
  p.end();
  return img;
}

/// One single-image icon file as written by the image plugin.
bool EncodeSingle(const QImage& img, QByteArray* out) {
  QBuffer buf(out);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, "ico");
  // Also false when no image plugin can write the "ico" format.
  return w.write(img);
}

// Reads the low byte first: 0x34 0x12 gives 0x1234. The casts keep a byte of 0x80 or more from
// being sign-extended into the upper bits. The caller must make sure that both bytes exist.
quint16 Le16(const QByteArray& b, int at) {
  return static_cast<quint16>(static_cast<unsigned char>(b[at]) |
                              static_cast<unsigned char>(b[at + 1]) << 8);
}
quint32 Le32(const QByteArray& b, int at) {
  // The upper half is widened before the shift; as a promoted int, a value of 0x8000 or more would
  // not fit.
  return Le16(b, at) | static_cast<quint32>(Le16(b, at + 2)) << 16;
}
void Put16(QByteArray* b, quint16 v) {
  b->append(static_cast<char>(v & 0xff));
  b->append(static_cast<char>(v >> 8));
}
void Put32(QByteArray* b, quint32 v) {
  Put16(b, static_cast<quint16>(v & 0xffff));
  Put16(b, static_cast<quint16>(v >> 16));
}

/// Joins single-image icon files into one: a 6-byte header, one 16-byte directory entry
/// per image (bytes 8..11 size, 12..15 offset), then the image data.
bool Merge(const std::vector<QByteArray>& singles, QByteArray* out) {
  constexpr int kHeader = 6, kEntry = 16;
  std::vector<QByteArray> entries, data;
  for (const auto& s : singles) {
    // The length is tested first because the reads that follow index the bytes directly. A file
    // whose count field is not 1 is refused.
    if (s.size() < kHeader + kEntry || Le16(s, 4) != 1) return false;
    const quint32 size = Le32(s, kHeader + 8), offset = Le32(s, kHeader + 12);
    if (offset + size > static_cast<quint32>(s.size())) return false;
    entries.push_back(s.mid(kHeader, kEntry));
    data.push_back(s.mid(static_cast<int>(offset), static_cast<int>(size)));
  }
  out->clear();
  // The icon header: a reserved zero, type 1 for icons, then the number of images.
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<quint16>(entries.size()));
  // Image data starts behind the whole directory: for two images at 6 + 16 x 2 = 38, and the
  // second follows at 38 plus the size of the first.
  quint32 offset = kHeader + kEntry * static_cast<quint32>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // The first eight bytes describe the picture and stay valid. The offset must be written anew,
    // because the old one counted from the start of the single file.
    out->append(entries[i].left(8));
    Put32(out, static_cast<quint32>(data[i].size()));
    Put32(out, offset);
    offset += static_cast<quint32>(data[i].size());
  }
  // Must keep the order of the entries, as their offsets were added up in that order.
  for (const auto& d : data) out->append(d);
  return true;
}

}  // namespace

/// The application icon at each size of the icon theme.
bool WriteAppIcons(const QString& dir) {
  // Stops at the first size that fails; sizes already written stay in place.
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    // One arg(size) replaces both places marked %2, so 16 gives "16x16".
    const QString sub = QStringLiteral("%1/hicolor/%2x%2/apps").arg(dir).arg(size);
    QSaveFile out(sub + "/quenda.png");
    // The order of the tests does the work: the folder is made before the file is opened, and
    // commit runs only after the image was saved. Until commit an existing icon is left as it was.
    if (!QDir().mkpath(sub) || !out.open(QIODevice::WriteOnly) || !Render(AppIcon, size).save(&out, "PNG") ||
        !out.commit()) {
      std::fprintf(stderr, "cannot write the %d px application icon\n", size);
      return false;
    }
  }
  return true;
}

// Exit codes: 0 when everything was written, 1 when a step failed, 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTDIR [APPDIR]\n", argv[0]);
    return 2;
  }
  // Has to be set before QGuiApplication is constructed, which picks the platform. With
  // "offscreen" the tool runs on a machine without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString dir = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  for (const auto& icon : Icons()) {
    std::vector<QByteArray> singles;
    // This order is also the order of the images within the file.
    for (int size : {24, 32}) {
      QByteArray one;
      if (!EncodeSingle(Render(icon.draw, size), &one)) {
        std::fprintf(stderr, "cannot encode %s at %d px\n", icon.file, size);
        return 1;
      }
      singles.push_back(one);
    }
    QByteArray file;
    if (!Merge(singles, &file)) {
      std::fprintf(stderr, "unexpected icon layout for %s\n", icon.file);
      return 1;
    }
    QSaveFile out(dir + "/" + icon.file);
    // A write that takes fewer bytes than the file holds counts as a failure, and commit is then
    // not reached.
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.commit()) {
      std::fprintf(stderr, "cannot write %s\n", icon.file);
      return 1;
    }
  }
  // && binds tighter than ?:, so the result is 1 only when APPDIR was given and writing there
  // failed.
  return argc == 3 && !WriteAppIcons(QString::fromLocal8Bit(argv[2])) ? 1 : 0;
}
