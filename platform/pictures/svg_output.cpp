// SVG pictures as other programs read them.
#include "svg_output.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QStringList>

namespace host::paint {

namespace {

/// A family with the glyphs of Simplified Chinese: the regular face of one
/// where the font database offers several (a monospaced or bitmap-like one
/// last).
QString chineseFamily() {
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    QString fallback;
    for (const QString& f : families) {
        if (QFontDatabase::isPrivateFamily(f)) continue;
        if (f.contains("Mono", Qt::CaseInsensitive) || f.contains("Sharp", Qt::CaseInsensitive) ||
            f.contains("Bitmap", Qt::CaseInsensitive)) {
            if (fallback.isEmpty()) fallback = f;
            continue;
        }
        return f;
    }
    return fallback;
}

}  // namespace

QString svgFontFamilies() {
    QStringList list;
    const QString latin = QFontInfo(QFont()).family();
    if (!latin.isEmpty()) list << latin;
    const QString chinese = chineseFamily();
    if (!chinese.isEmpty() && !list.contains(chinese)) list << chinese;
    list << "sans-serif";
    return list.join(", ");
}

void makeSvgPortable(QByteArray& svg, int width, int height) {
    QString text = QString::fromUtf8(svg);
    // The size, on the root element only.
    static const QRegularExpression size(R"(<svg width="[^"]*" height="[^"]*")");
    text.replace(size, QString("<svg width=\"%1\" height=\"%2\"").arg(width).arg(height));
    // Qt names the family asked for ("Sans Serif" when none was): known to
    // the machine that drew the picture, not always to the one showing it.
    const QString families = svgFontFamilies();
    const QString requested = QFont().family();
    static const QRegularExpression family(R"re(font-family="([^"]*)")re");
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype last = 0;
    for (auto it = family.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString given = m.captured(1);
        out += "font-family=\"";
        if (!given.isEmpty() && given != requested && !families.startsWith(given))
            out += given + ", ";
        out += families + "\"";
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    svg = out.toUtf8();
}

}  // namespace host::paint
