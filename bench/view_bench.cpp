// Frame times of the window's drawing area and the time of pictures: the
// benchmark drawing of N short lines (1,000 a row, as dxf_bench draws them)
// painted into a 1600 x 1000 frame at three views: the full extents, a
// sheet's worth (a hundredth of the extents' area, about N / 100 lines) and
// a detail (about a hundred lines). Each is timed batched (as the window and
// pictures draw) and as the reference that draws every entity on its own, in
// the same run: medians of three, wall and CPU time, and the reference's
// time over the batched one.
//
// Then the full extents against bare raster loops of the same lines: the
// plainest QPainter (no antialiasing, a pixel-wide pen, drawLines of the
// lines mapped to the frame) and a Bresenham loop written for the purpose
// into the frame's pixels; and the window's kept frame: painted afresh (a
// change to the drawing), copied (nothing changed: the cursor moved) and
// after a pan of 40 pixels.
//
// Last, pictures against the window's drawing of the same lines at the same
// size: the PNG of the extents (1600 x 1200) and the plotted PNG (A1 at 150
// dpi, in colour), each with and without its encoding (the encoding of the
// same image timed apart), in microseconds a line.
//
//   view_bench [--count N] [--dir DIR] [--batched-only]
#include <sys/resource.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "acdrawing/drawing.h"
#include "acpictures/paint.h"
#include "acpictures/plot.h"
#include "acpictures/render.h"
#include "acpictures/screen_frame.h"
#include "bench_common.h"

namespace {

using bench::cpuSeconds;
using bench::median;

using Clock = std::chrono::steady_clock;

struct Timing {
    double wallMs = 0, cpuMs = 0;
};

/// Medians of three runs of f, in milliseconds; `before` runs untimed
/// ahead of each.
Timing timed(const std::function<bool()>& f, bool& ok, const std::function<void()>& before = {}) {
    std::vector<double> wall, cpu;
    for (int k = 0; k < 3; ++k) {
        if (before) before();
        const auto t0 = Clock::now();
        const double c0 = cpuSeconds();
        ok = f() && ok;
        cpu.push_back((cpuSeconds() - c0) * 1e3);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return {median(wall), median(cpu)};
}

void row(const char* name, const Timing& batched, const Timing& reference) {
    std::printf("%-18s %10.1f %10.1f %10.1f %10.1f %8.1f\n", name, batched.wallMs, batched.cpuMs,
                reference.wallMs, reference.cpuMs, reference.cpuMs / std::max(batched.cpuMs, 1e-3));
}

/// The benchmark lines as plain numbers: x0, y0, x1, y1 each.
std::vector<double> benchLines(long count) {
    std::vector<double> v;
    v.reserve(static_cast<std::size_t>(count) * 4);
    for (long i = 0; i < count; ++i) {
        const host::LineGeom l = bench::benchLine(i);
        v.insert(v.end(), {l.a.x, l.a.y, l.b.x, l.b.y});
    }
    return v;
}

struct World {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

/// The window's view of the extents centred in a frame of w x h, px pixels a unit.
host::paint::ScreenView screenView(const World& e, double w, double h, double px) {
    const double cx = (e.minX + e.maxX) / 2, cy = (e.minY + e.maxY) / 2;
    host::paint::ScreenView pv;
    pv.worldToDevice = QTransform(px, 0, 0, -px, w / 2 - cx * px, h / 2 + cy * px);
    pv.extent = std::max(e.maxX - e.minX, e.maxY - e.minY);
    return pv;
}

/// Frames at the three views, batched against the reference.
bool windowViews(const host::Drawing& drawing, const World& e, bool reference) {
    const double w = 1600, h = 1000;
    const double fit = std::min(w / (e.maxX - e.minX), h / (e.maxY - e.minY));
    struct View {
        const char* name;
        double pxPerUnit;
    };
    const View views[] = {{"full extents", fit}, {"a sheet's worth", fit * 10}, {"a detail", 60}};
    QImage frame(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    std::printf("frame %gx%g; medians of three, milliseconds\n", w, h);
    std::printf("%-18s %10s %10s %10s %10s %8s\n", "", "batched", "", "reference", "", "ratio");
    std::printf("%-18s %10s %10s %10s %10s %8s\n", "view", "wall", "CPU", "wall", "CPU", "CPU");
    bool ok = true;
    for (const auto& v : views) {
        host::paint::ScreenView pv = screenView(e, w, h, v.pxPerUnit);
        const auto frameTime = [&](bool batched) {
            pv.batched = batched;
            return timed(
                [&] {
                    QPainter p(&frame);
                    host::paint::paintOnScreen(p, drawing, w, h, pv);
                    return p.end();
                },
                ok);
        };
        const Timing batched = frameTime(true);
        row(v.name, batched, reference ? frameTime(false) : Timing{});
    }
    return ok;
}

/// The lines mapped by t, in calls of a few thousand, with the plainest
/// QPainter: no antialiasing, a solid pen a pixel wide.
bool plainPainter(QImage& frame, const std::vector<double>& lines, const QTransform& t) {
    QPainter p(&frame);
    p.fillRect(frame.rect(), QColor(33, 40, 48));
    p.setPen(QPen(Qt::white, 1));
    std::vector<QLineF> batch;
    batch.reserve(4096);
    for (std::size_t i = 0; i < lines.size(); i += 4) {
        batch.emplace_back(t.map(QPointF(lines[i], lines[i + 1])),
                           t.map(QPointF(lines[i + 2], lines[i + 3])));
        if (batch.size() == 4096) {
            p.drawLines(batch.data(), static_cast<int>(batch.size()));
            batch.clear();
        }
    }
    if (!batch.empty()) p.drawLines(batch.data(), static_cast<int>(batch.size()));
    return p.end();
}

/// The lines mapped by t and set pixel by pixel (Bresenham) into the frame.
bool bresenham(QImage& frame, const std::vector<double>& lines, const QTransform& t) {
    frame.fill(QColor(33, 40, 48));
    const int w = frame.width(), h = frame.height();
    auto* bits = reinterpret_cast<std::uint32_t*>(frame.bits());
    const auto stride = static_cast<std::size_t>(frame.bytesPerLine() / 4);
    for (std::size_t i = 0; i < lines.size(); i += 4) {
        const QPointF a = t.map(QPointF(lines[i], lines[i + 1]));
        const QPointF b = t.map(QPointF(lines[i + 2], lines[i + 3]));
        int x0 = static_cast<int>(std::lround(a.x())), y0 = static_cast<int>(std::lround(a.y()));
        const int x1 = static_cast<int>(std::lround(b.x())),
                  y1 = static_cast<int>(std::lround(b.y()));
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int err = dx + dy;;) {
            if (x0 >= 0 && y0 >= 0 && x0 < w && y0 < h)
                bits[static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0)] =
                    0xffffffffu;
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    return true;
}

/// The full extents against the bare loops, and the window's kept frame.
bool fullExtents(const host::Drawing& drawing, const World& e, long count) {
    const int w = 1600, h = 1000;
    const double fit = std::min(w / (e.maxX - e.minX), h / (e.maxY - e.minY));
    const host::paint::ScreenView pv = screenView(e, w, h, fit);
    const std::vector<double> lines = benchLines(count);
    QImage frame(w, h, QImage::Format_RGB32), screen(w, h, QImage::Format_ARGB32_Premultiplied);
    bool ok = true;
    const Timing plain = timed([&] { return plainPainter(frame, lines, pv.worldToDevice); }, ok);
    const Timing bare = timed([&] { return bresenham(frame, lines, pv.worldToDevice); }, ok);
    host::paint::ScreenFrame kept;
    std::uint64_t revision = 0;
    const auto keptFrame = [&](const host::paint::ScreenView& v) {
        QPainter p(&screen);
        kept.paint(p, drawing, w, h, v, revision);
        return p.end();
    };
    const Timing painted = timed([&] { return keptFrame(pv); }, ok, [&] { ++revision; });
    const Timing copied = timed([&] { return keptFrame(pv); }, ok);
    host::paint::ScreenView panned = pv;
    int step = 0;
    const Timing pan = timed([&] { return keptFrame(panned); }, ok,
                             [&] {
                                 keptFrame(pv);  // the frame before the pan, kept
                                 panned.worldToDevice =
                                     pv.worldToDevice * QTransform::fromTranslate(++step * 40, 0);
                             });
    std::printf(
        "\nfull extents, %dx%d, %ld lines   wall ms   CPU ms   over the bare QPainter (CPU)\n", w,
        h, count);
    const auto line = [&](const char* name, const Timing& t) {
        std::printf("%-34s %8.1f %8.1f %8.2f\n", name, t.wallMs, t.cpuMs,
                    t.cpuMs / std::max(plain.cpuMs, 1e-3));
    };
    line("bare loop: plain QPainter drawLines", plain);
    line("bare loop: Bresenham into the bits", bare);
    line("window: painted afresh", painted);
    line("window: copied (nothing changed)", copied);
    line("window: panned 40 px (painted afresh)", pan);
    return ok;
}

/// The encoding of the picture at `path` as PNG, as the picture encodes it.
bool encodeAgain(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG");
}

/// One picture against the window's drawing at the same size and view.
bool pictureRow(const char* name, const host::Drawing& drawing, long count,
                const host::paint::ScreenView& pv, int w, int h, const std::string& png,
                const std::function<bool(bool batched)>& picture) {
    bool ok = true;
    const Timing pic = timed([&] { return picture(true); }, ok);
    const Timing before = timed([&] { return picture(false); }, ok);
    const QImage image(QString::fromStdString(png));
    if (image.isNull()) return false;
    const Timing encoding = timed([&] { return encodeAgain(image); }, ok);
    QImage frame(w, h, QImage::Format_RGB32);
    const Timing window = timed(
        [&] {
            QPainter p(&frame);
            host::paint::paintOnScreen(p, drawing, w, h, pv);
            return p.end();
        },
        ok);
    const auto perLine = [&](double ms) { return ms * 1e3 / static_cast<double>(count); };
    const double drawn = std::max(pic.cpuMs - encoding.cpuMs, 0.0);
    const double drawnBefore = std::max(before.cpuMs - encoding.cpuMs, 0.0);
    std::printf("%-22s %5dx%-5d %8.1f %8.1f %8.1f %8.1f %8.1f %8.3f %8.3f %8.3f %6.2f %6.2f\n",
                name, w, h, pic.wallMs, pic.cpuMs, before.cpuMs, encoding.cpuMs, window.cpuMs,
                perLine(drawn), perLine(drawnBefore), perLine(window.cpuMs),
                drawn / std::max(window.cpuMs, 1e-3), pic.cpuMs / std::max(window.cpuMs, 1e-3));
    return ok;
}

/// Pictures against the window's drawing of the same lines at the same size.
bool pictures(const host::Drawing& drawing, const World& e, long count,
              const std::filesystem::path& dir) {
    const std::string png = (dir / "view_bench.png").string();
    std::printf(
        "\npictures against the window at the same size (CPU ms unless said; µs a line "
        "drawn, the encoding taken off)\n");
    std::printf("%-22s %-11s %8s %8s %8s %8s %8s %8s %8s %8s %6s %6s\n", "picture", "size", "wall",
                "CPU", "before", "encoding", "window", "µs/line", "before", "window", "drawn",
                "whole");
    bool ok = true;
    {
        host::RenderOptions o;
        o.extents = true;
        const double fit = std::min(o.width * (1 - 2 * o.marginFraction) / (e.maxX - e.minX),
                                    o.height * (1 - 2 * o.marginFraction) / (e.maxY - e.minY));
        ok = pictureRow("PNG of the extents", drawing, count, screenView(e, o.width, o.height, fit),
                        o.width, o.height, png,
                        [&](bool batched) {
                            o.batched = batched;
                            std::string error;
                            return host::renderPng(drawing, png, o, &error);
                        }) &&
             ok;
    }
    host::PlotOptions plot;
    plot.area = host::PlotOptions::Area::Extents;
    plot.paper = "A1";
    plot.monochrome = false;
    host::PlotResult r;
    std::string error;
    const host::PictureSize size{150, 0, 0};
    if (!host::plotPicture(drawing, png, false, plot, size, &r, &error)) return false;
    const double perMm = 150 / 25.4;
    const int w = static_cast<int>(std::ceil(r.widthMm * perMm));
    const int h = static_cast<int>(std::ceil(r.heightMm * perMm));
    ok = pictureRow("plotted PNG, 150 dpi", drawing, count, screenView(e, w, h, perMm / r.scale), w,
                    h, png,
                    [&](bool batched) {
                        plot.batched = batched;
                        return host::plotPicture(drawing, png, false, plot, size, nullptr, &error);
                    }) &&
         ok;
    std::error_code ec;
    std::filesystem::remove(png, ec);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    long count = 1'000'000;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    bool reference = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--count" && i + 1 < argc) {
            count = std::atol(argv[++i]);
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (arg == "--batched-only") {
            reference = false;
        } else {
            std::fprintf(stderr, "usage: view_bench [--count N] [--dir DIR] [--batched-only]\n");
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);

    auto drawing = host::Drawing::createDefault();
    const std::vector<double> lines = benchLines(count);
    for (std::size_t i = 0; i < lines.size(); i += 4)
        drawing->addEntity(
            host::LineGeom{{lines[i], lines[i + 1], 0}, {lines[i + 2], lines[i + 3], 0}});
    const auto x = host::paint::drawingExtents(*drawing);
    if (!x) return 1;
    // The spatial index is built once, when a view first asks for it.
    {
        const auto t0 = Clock::now();
        const double c0 = cpuSeconds();
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        drawing->extents(x0, y0, x1, y1);
        std::printf("%ld lines; spatial index built in %.0f ms wall, %.0f ms CPU\n", count,
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count(),
                    (cpuSeconds() - c0) * 1e3);
    }
    const World e{x->minX, x->minY, x->maxX, x->maxY};
    const bool ok = windowViews(*drawing, e, reference) && fullExtents(*drawing, e, count) &&
                    pictures(*drawing, e, count, dir);
    return ok ? 0 : 1;
}
