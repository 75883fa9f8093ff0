// Text on paper as the drawing file places it: where the ink of a justified
// TEXT lands against its alignment point, width factor, oblique angle,
// aligned and fit text, and MTEXT's wrapping, attachment and formatting.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "acpictures/paint.h"
#include "acpictures/text_layout.h"

using namespace host;

namespace {

constexpr int kW = 1200, kH = 600;
constexpr double kPxPerUnit = 4;  // the world's origin at the picture's lower left

/// Ink of the drawing painted on white paper, in world units.
struct Ink {
    double left = 0, right = 0, bottom = 0, top = 0;
    bool any = false;
};

QImage paint(const Drawing& d) {
    EXPECT_TRUE(paint::ensureGui());
    QImage img(kW, kH, QImage::Format_RGB32);
    QPainter p(&img);
    paint::PaperView view;
    view.worldToDevice = QTransform(kPxPerUnit, 0, 0, -kPxPerUnit, 0, kH);
    view.devicePerMm = kPxPerUnit;
    view.monochrome = true;
    view.penMm.fill(0.25);
    paint::paintOnPaper(p, d, kW, kH, view);
    return img;
}

Ink inkOf(const QImage& img) {
    Ink ink;
    int x0 = kW, x1 = -1, y0 = kH, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return ink;
    ink.any = true;
    ink.left = x0 / kPxPerUnit;
    ink.right = (x1 + 1) / kPxPerUnit;
    ink.top = (kH - y0) / kPxPerUnit;
    ink.bottom = (kH - y1 - 1) / kPxPerUnit;
    return ink;
}

Ink inkOfText(const TextGeom& t) {
    auto d = Drawing::createDefault();
    d->addEntity(t);
    return inkOf(paint(*d));
}

TextGeom textAt(int hAlign, int vAlign, const std::string& s = "HHHH") {
    TextGeom t;
    t.text = s;
    t.height = 10;
    t.position = {150, 70, 0};
    t.alignPoint = {150, 70, 0};
    t.hAlign = hAlign;
    t.vAlign = vAlign;
    return t;
}

// "HHHH" has no descender and flat tops: its ink runs from the baseline to
// the cap height, and its sides are the advance less small side bearings.
TEST(TextJustification, InkStandsWhereTheAlignmentPointSays) {
    const double h = 10, x = 150, y = 70;
    const Ink plain = inkOfText(textAt(0, 0));
    ASSERT_TRUE(plain.any);
    const double width = plain.right - plain.left;
    ASSERT_GT(width, 2 * h);
    const double edge = 0.15 * h;  // side bearings
    const double level = 0.06 * h;

    enum class H { Left, Centre, Right };
    enum class V { Baseline, Bottom, Middle, Top };
    struct Case {
        const char* name;
        int hAlign, vAlign;
        H h;
        V v;
    };
    const Case cases[] = {
        {"left baseline", 0, 0, H::Left, V::Baseline},
        {"centre baseline", 1, 0, H::Centre, V::Baseline},
        {"right baseline", 2, 0, H::Right, V::Baseline},
        {"middle", 4, 0, H::Centre, V::Middle},
        {"left bottom", 0, 1, H::Left, V::Bottom},
        {"centre middle", 1, 2, H::Centre, V::Middle},
        {"right top", 2, 3, H::Right, V::Top},
        {"left top", 0, 3, H::Left, V::Top},
        {"right bottom", 2, 1, H::Right, V::Bottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ink ink = inkOfText(textAt(c.hAlign, c.vAlign));
        ASSERT_TRUE(ink.any);
        EXPECT_NEAR(ink.right - ink.left, width, 2 / kPxPerUnit);
        EXPECT_NEAR(ink.top - ink.bottom, h, level + 1 / kPxPerUnit);
        switch (c.h) {
            case H::Left:
                EXPECT_NEAR(ink.left, x, edge);
                EXPECT_GT(ink.left, x - 1e-9);
                break;
            case H::Centre:
                EXPECT_NEAR((ink.left + ink.right) / 2, x, edge / 2);
                break;
            case H::Right:
                EXPECT_NEAR(ink.right, x, edge);
                EXPECT_LT(ink.right, x + 1e-9);
                break;
        }
        switch (c.v) {
            case V::Baseline:
                EXPECT_NEAR(ink.bottom, y, level);
                break;
            case V::Bottom:  // the baseline the font's descent above the point
                EXPECT_GT(ink.bottom, y + 0.1 * h);
                EXPECT_LT(ink.bottom, y + 0.4 * h);
                break;
            case V::Middle:
                EXPECT_NEAR((ink.bottom + ink.top) / 2, y, level);
                break;
            case V::Top:
                EXPECT_NEAR(ink.top, y, level);
                break;
        }
    }
}

TEST(TextJustification, AlignedAndFitRunFromTheFirstPointToTheSecond) {
    const double h = 10;
    const Ink plain = inkOfText(textAt(0, 0));
    const double natural = plain.right - plain.left;
    for (const double span : {natural * 2, natural / 2}) {
        for (const int mode : {3, 5}) {
            SCOPED_TRACE((mode == 3 ? "aligned, span " : "fit, span ") + std::to_string(span));
            TextGeom t = textAt(mode, 0);
            t.position = {20, 70, 0};
            t.alignPoint = {20 + span, 70, 0};
            const Ink ink = inkOfText(t);
            ASSERT_TRUE(ink.any);
            // The advance spans the points: the ink lies within, inset by
            // the side bearings.
            EXPECT_GT(ink.left, 20 - 1e-9);
            EXPECT_LT(ink.right, 20 + span + 1e-9);
            EXPECT_GT(ink.right - ink.left, 0.85 * span);
            EXPECT_NEAR((ink.left + ink.right) / 2, 20 + span / 2, 0.5);
            EXPECT_NEAR(ink.bottom, 70, 0.06 * h);
            // Aligned text keeps its proportions; fit text its height.
            const double height = mode == 3 ? h * span / natural : h;
            EXPECT_NEAR(ink.top - ink.bottom, height, 0.08 * height + 0.5);
        }
    }
}

TEST(TextJustification, WidthFactorObliqueAndRotationShapeTheText) {
    const Ink plain = inkOfText(textAt(1, 2));
    const double width = plain.right - plain.left;

    TextGeom wide = textAt(1, 2);
    wide.widthFactor = 0.5;
    Ink ink = inkOfText(wide);
    EXPECT_NEAR(ink.right - ink.left, width / 2, 1.0);
    EXPECT_NEAR((ink.left + ink.right) / 2, 150, 1.0);
    EXPECT_NEAR(ink.top - ink.bottom, 10, 0.8);

    // A text's own width factor holds, whatever its style's is (the
    // style's is only where a new text starts).
    auto d = Drawing::createDefault();
    d->addKeptRecord(KeptRecord{"STYLE", "NARROW", {{2, "NARROW"}, {41, "0.5"}, {50, "0"}}});
    TextGeom styled = textAt(1, 2);
    styled.style = "narrow";
    d->addEntity(styled);
    ink = inkOf(paint(*d));
    EXPECT_NEAR(ink.right - ink.left, width, 1.0);

    // Slanted 30 degrees: the tops lean right by tan(30) of the height.
    TextGeom slanted = textAt(0, 0);
    slanted.oblique = 30;  // degrees, as the file has it
    ink = inkOfText(slanted);
    EXPECT_NEAR(ink.right - ink.left, width + 10 * std::tan(std::numbers::pi / 6), 1.0);

    // Turned a quarter right-justified: the text runs up to the point.
    TextGeom turned = textAt(2, 0);
    turned.rotation = std::numbers::pi / 2;
    ink = inkOfText(turned);
    EXPECT_NEAR(ink.top, 70, 1.5);
    EXPECT_NEAR(ink.top - ink.bottom, width, 1.0);
    EXPECT_NEAR(ink.right, 150, 0.6);  // the baseline is the text's right side
}

/// Where the ink's weight lies in its box: 0 at the left (bottom), 1 at the
/// right (top).
QPointF inkBalance(const QImage& img, const Ink& ink) {
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                sx += (x + 0.5) / kPxPerUnit;
                sy += (kH - y - 0.5) / kPxPerUnit;
                ++n;
            }
    return {(sx / n - ink.left) / (ink.right - ink.left),
            (sy / n - ink.bottom) / (ink.top - ink.bottom)};
}

// An "L" weighs to its left (its stem) and its bottom (its foot): mirrored
// along its baseline it weighs to its right, across it to its top, and it
// stands on the other side of its insertion point.
TEST(TextGeneration, BackwardAndUpsideDownLettersAreMirroredAboutTheirPoint) {
    const struct {
        const char* what;
        int flags;
        bool leftOfPoint, belowPoint, weighsRight, weighsUp;
    } cases[] = {
        {"as written", 0, false, false, false, false},
        {"backward", TextGeom::kBackward, true, false, true, false},
        {"upside down", TextGeom::kUpsideDown, false, true, false, true},
        {"both", TextGeom::kBackward | TextGeom::kUpsideDown, true, true, true, true},
    };
    for (const auto& c : cases) {
        TextGeom t = textAt(0, 0, "LLLL");
        t.generation = c.flags;
        auto d = Drawing::createDefault();
        d->addEntity(t);
        const QImage img = paint(*d);
        const Ink ink = inkOf(img);
        ASSERT_TRUE(ink.any) << c.what;
        if (c.leftOfPoint)
            EXPECT_LE(ink.right, 150.5) << c.what;
        else
            EXPECT_GE(ink.left, 149.5) << c.what;
        if (c.belowPoint)
            EXPECT_LE(ink.top, 70.5) << c.what;
        else
            EXPECT_GE(ink.bottom, 69.5) << c.what;
        const QPointF w = inkBalance(img, ink);
        EXPECT_EQ(w.x() > 0.5, c.weighsRight) << c.what << " " << w.x();
        EXPECT_EQ(w.y() > 0.5, c.weighsUp) << c.what << " " << w.y();
    }
    // An aligned text read backwards stays between its points, its ink
    // mirrored about their middle.
    TextGeom aligned = textAt(3, 0, "LLLL");
    aligned.alignPoint = {250, 70, 0};
    const Ink forwards = inkOfText(aligned);
    aligned.generation = TextGeom::kBackward;
    const Ink ink = inkOfText(aligned);
    EXPECT_NEAR(ink.left - 150, 250 - forwards.right, 0.6);
    EXPECT_NEAR(250 - ink.right, forwards.left - 150, 0.6);
}

KeptGeom mtext(const std::string& text, double width, int attach) {
    KeptGeom g;
    g.kind = "MTEXT";
    g.pairs = {{10, "100"},
               {20, "100"},
               {40, "5"},
               {41, std::to_string(width)},
               {71, std::to_string(attach)}};
    // Long contents come in chunks of group 3 before the last, group 1.
    const std::size_t chunk = 250;
    std::size_t at = 0;
    for (; text.size() - at > chunk; at += chunk) g.pairs.push_back({3, text.substr(at, chunk)});
    g.pairs.push_back({1, text.substr(at)});
    return g;
}

TEST(Mtext, WrapsAtTheReferenceWidthBetweenWordsAndChineseCharacters) {
    ASSERT_TRUE(paint::ensureGui());
    auto d = Drawing::createDefault();
    const std::string words = "pipe wall thickness schedule forty carbon steel";
    const auto unwrapped = text::mtextLines(*d, mtext(words, 0, 1));
    ASSERT_EQ(unwrapped.size(), 1u);
    const double full = unwrapped[0].width;

    const double width = full / 2.5;
    const auto lines = text::mtextLines(*d, mtext(words + "\\Pend", width, 1));
    ASSERT_GE(lines.size(), 4u);
    QString joined;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].text.toStdString());
        EXPECT_LE(lines[i].width, width * (1 + 1e-9));
        EXPECT_FALSE(lines[i].text.startsWith(u' ') || lines[i].text.endsWith(u' '));
        EXPECT_DOUBLE_EQ(lines[i].start.x(), 0);  // top left: lines start at the point
        if (i > 0) {
            EXPECT_NEAR(lines[i - 1].start.y() - lines[i].start.y(), 5 * 5.0 / 3, 1e-9);
        }
        joined += (i ? " " : "") + lines[i].text;
    }
    EXPECT_EQ(joined.toStdString(), words);             // no word split, none lost
    EXPECT_EQ(lines.back().text.toStdString(), "end");  // \P starts a paragraph
    EXPECT_NEAR(lines[0].start.y(), -5, 1e-9);          // the first line's capitals touch the top

    // Chinese breaks between characters; centred attachment centres the lines.
    const auto chinese =
        text::mtextLines(*d, mtext("碳钢无缝钢管按标准壁厚选用并做水压试验", 30, 5));
    ASSERT_GE(chinese.size(), 2u);
    for (const auto& l : chinese) {
        EXPECT_LE(l.width, 30 * (1 + 1e-9));
        EXPECT_NEAR(l.start.x(), -l.width / 2, 1e-9);
    }
    // Middle attachment: the block is centred on the point vertically.
    EXPECT_NEAR(chinese.front().start.y() + 5, -chinese.back().start.y(), 1e-9);
}

// Baseline to baseline: single spacing is 5/3 of the height (5 here) times
// the factor (44); exactly (73 = 2) holds every line to it, at least (1)
// moves a line of taller characters further down, never a smaller one up.
TEST(Mtext, LineSpacingByItsTypeAndFactor) {
    ASSERT_TRUE(paint::ensureGui());
    auto d = Drawing::createDefault();
    struct Case {
        const char* name;
        const char* text;
        int type;
        double factor;
        double gap;  // between the first two baselines
    };
    constexpr double single = 5 * 5.0 / 3;
    const Case cases[] = {
        {"single", "one\\Ptwo", 1, 1, single},
        {"exactly twice", "one\\Ptwo", 2, 2, 2 * single},
        {"at least, a taller line", "one\\P{\\H2x;two}", 1, 1, 2 * single},
        {"exactly, a taller line", "one\\P{\\H2x;two}", 2, 1, single},
        {"at least, a smaller line", "one\\P{\\H0.5x;two}", 1, 1, single},
        {"exactly, a smaller line, 1.5 times", "one\\P{\\H0.5x;two}", 2, 1.5, 1.5 * single},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeptGeom g = mtext(c.text, 0, 1);
        g.pairs.push_back({73, std::to_string(c.type)});
        g.pairs.push_back({44, std::to_string(c.factor)});
        const auto lines = text::mtextLines(*d, g);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(lines[0].start.y() - lines[1].start.y(), c.gap, 1e-9);
    }
}

TEST(Mtext, InlineFormattingBecomesPlainLines) {
    ASSERT_TRUE(paint::ensureGui());
    auto d = Drawing::createDefault();
    struct Case {
        const char* raw;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one\\Ptwo\\Pthree", {"one", "two", "three"}},
        {"{\\fSimHei|b1|i0|c134|p2;粗体}正文", {"粗体正文"}},
        {"DN100\\~%%c108", {"DN100\u00A0\u00D8108"}},
        {"\\H2x;big\\H0.5x; small \\W0.8;narrow", {"big small narrow"}},
        {"\\C1;red{\\C3;green}back", {"redgreenback"}},
        {"1\\S1/2; in \\S+0.1^-0.1;", {"11/2 in +0.1/-0.1"}},
        {"\\{literal\\} back\\\\slash %%d %%p", {"{literal} back\\slash \u00B0 \u00B1"}},
        {"\\LUnder\\l and \\Oover\\o", {"Under and over"}},
        {"\\pi-3,l3;\\A1;indent", {"indent"}},
        {"\\U+4E2D\\U+6587", {"中文"}},
        {"unterminated \\H2.5", {"unterminated"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const auto lines = text::mtextLines(*d, mtext(c.raw, 0, 1));
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].text.toStdString(), c.lines[i]);
    }
}

// \L ... \l underlines what it holds: its pieces' font draws the line.
TEST(Mtext, UnderlineCodesUnderlineTheirText) {
    ASSERT_TRUE(paint::ensureGui());
    auto d = Drawing::createDefault();
    const text::Layout layout = text::layoutMtext(*d, mtext("plain \\Lunder\\l after", 0, 1));
    QString underlined, plain;
    for (const auto& p : layout.pieces) (p.font.underline() ? underlined : plain) += p.text;
    EXPECT_EQ(underlined.trimmed().toStdString(), "under");
    EXPECT_EQ(plain.simplified().toStdString(), "plain after");
}

TEST(Mtext, HeightColourAndAttachmentOnPaper) {
    // Bottom right at (150, 70): the ink ends at the point and sits on it.
    auto d = Drawing::createDefault();
    KeptGeom g = mtext("HHH\\PHHH", 0, 9);
    g.pairs[0].value = "150";
    g.pairs[1].value = "70";
    d->addEntity(g);
    const Ink ink = inkOf(paint(*d));
    ASSERT_TRUE(ink.any);
    EXPECT_NEAR(ink.right, 150, 1.0);
    EXPECT_NEAR(ink.bottom, 70, 0.4);
    EXPECT_NEAR(ink.top - ink.bottom, 5 + 5 * 5.0 / 3, 0.8);

    // A \C colour run keeps its colour when plotted in colour.
    auto coloured = Drawing::createDefault();
    coloured->addEntity(mtext("{\\C1;HHHH}", 0, 1));
    QImage img(kW, kH, QImage::Format_RGB32);
    {
        QPainter p(&img);
        paint::PaperView view;
        view.worldToDevice = QTransform(kPxPerUnit, 0, 0, -kPxPerUnit, 0, kH + 0);
        view.worldToDevice.translate(-50, -50);
        view.penMm.fill(0.25);
        paint::paintOnPaper(p, *coloured, kW, kH, view);
    }
    int redPixels = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QRgb c = img.pixel(x, y);
            redPixels += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
        }
    EXPECT_GT(redPixels, 200);
}

}  // namespace
