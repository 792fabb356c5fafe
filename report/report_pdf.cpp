// The report as PDF through Qt's own writer: the HTML document laid out on A4 pages by
// QTextDocument, with each chart drawn from its SVG at print resolution.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "report/report.h"

namespace report {
namespace {

QImage Picture(const std::string& svg) {
  QSvgRenderer renderer(QByteArray::fromStdString(svg));
  const QSize size = renderer.defaultSize() * 3;  // sharp on paper
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  renderer.render(&p);
  return image;
}

}  // namespace

int WritePdf(const Report& r, const std::string& path, std::string* why) {
  // A command line has no graphics of its own: fonts and pictures then come from an
  // application on the offscreen platform, made for this one document.
  std::unique_ptr<QGuiApplication> own;
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "quenda";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Its remarks about the desktop it does not use are no news to a script.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    own = std::make_unique<QGuiApplication>(argc, argv);
  }
  const Charts charts = MakeCharts(r);
  QTextDocument doc;
  doc.setDefaultStyleSheet(QStringLiteral(
      "body{font-family:sans-serif;font-size:9pt} h1{font-size:15pt} h2{font-size:12pt}"
      " td,th{padding:2px} th{background:#eeeeee} tr.fail td{background:#fbdada}"
      " .pass{color:#17652a} .fail{color:#aa1111} .note{color:#555555}"));
  auto add = [&](int index, const std::string& svg) {
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chart:%1").arg(index)),
                    QVariant(Picture(svg)));
  };
  if (!charts.harmonics.empty()) add(0, charts.harmonics);
  for (std::size_t k = 0; k < charts.trends.size(); ++k) add(static_cast<int>(k + 1), charts.trends[k]);
  doc.setHtml(QString::fromStdString(ReportHtml(r, charts, false)));

  const std::string part = path + ".part";
  {
    QPdfWriter pdf(QString::fromStdString(part));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // The document keeps its own margins of 2 cm on the page.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    pdf.setTitle(QStringLiteral("Run report"));
    pdf.setCreator(QStringLiteral("QUENDA"));
    pdf.setResolution(300);
    doc.print(&pdf);
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(part, ec) || std::filesystem::file_size(part, ec) == 0) {
    *why = path + " cannot be written";
    std::filesystem::remove(part, ec);
    return -1;
  }
  std::filesystem::rename(part, path, ec);
  if (ec) {
    *why = path + " cannot be written: " + ec.message();
    std::filesystem::remove(part, ec);
    return -1;
  }
  return 0;
}

}  // namespace report
