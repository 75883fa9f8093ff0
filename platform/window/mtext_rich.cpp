// MTEXT codes to a rich text document and back.
#include "mtext_rich.h"

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <vector>

namespace host {

namespace {

using namespace mtext_format;

/// The font bold text is given when it had none of its own: the one the
/// pictures embed, which has the CJK characters.
const QString kBoldFamily = QStringLiteral("WenQuanYi Zen Hei");
// The size on screen of text at the MTEXT's own height; other heights are scaled from it.
constexpr double kBasePointSize = 12;

/// A piece of MTEXT: characters, a code (with its argument), a brace or a
/// paragraph break.
struct Token {
    enum Kind { Text, Code, Open, Close, Para } kind = Text;
    QString text;      // the characters, or the code as written
    QChar name{};      // a code's letter
    QString argument;  // up to its ';'
    bool raw = false;  // kept as written: a code, or a brace round one
};

// These letters are followed by text up to a ';'. Case matters: \L and \l stand alone, and what
// follows them is ordinary text.
bool takesArgument(QChar c) { return QStringLiteral("HfSCcWQTApFX").contains(c); }
// The codes a document format can express. Others become raw tokens, shown as written and put back
// unchanged.
bool understood(QChar c) { return QStringLiteral("HfSLlOo").contains(c); }

/// A code at s[i] (just after its backslash); i moves past it.
Token codeToken(const QString& s, qsizetype& i) {
    // The caller has made sure that a character follows the backslash.
    const QChar c = s[i++];
    if (c == u'P') return {Token::Para, {}, c, {}, false};
    if (c == u'~') return {Token::Text, QString(QChar(0x00A0)), c, {}, false};
    if (c == u'\\' || c == u'{' || c == u'}') return {Token::Text, QString(c), c, {}, false};
    // \U+ and four hex digits is one character: \U+00B0 is the degree sign. When the digits do not
    // read, \U is kept as a raw code and the rest is ordinary text.
    if (c == u'U' && i + 4 < s.size() && s[i] == u'+') {
        bool ok = false;
        const uint code = s.mid(i + 1, 4).toUInt(&ok, 16);
        if (ok) {
            i += 5;
            const char32_t character = code;
            return {Token::Text, QString::fromUcs4(&character, 1), c, {}, false};
        }
    }
    Token t{Token::Code, QStringLiteral("\\") + c, c, {}, !understood(c)};
    if (takesArgument(c)) {
        // For "\H5;abc" the argument is "5", the text "\H5;", and i ends on the a. Without a ';'
        // the rest of the string belongs to the code.
        const qsizetype semi = s.indexOf(u';', i);
        const qsizetype end = semi < 0 ? s.size() : semi;
        t.argument = s.mid(i, end - i);
        t.text += t.argument + (semi < 0 ? QString() : QStringLiteral(";"));
        i = semi < 0 ? s.size() : semi + 1;
        if (semi < 0) t.raw = true;  // unterminated: as written
    }
    return t;
}

// Splits the text in one pass, a token for each plain character, then marks which braces must be
// kept. A lone backslash at the very end counts as a character.
std::vector<Token> tokens(const QString& s) {
    std::vector<Token> out;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (c == u'\\' && i + 1 < s.size()) {
            ++i;
            out.push_back(codeToken(s, i));
        } else if (c == u'{' || c == u'}') {
            out.push_back({c == u'{' ? Token::Open : Token::Close, QString(c), {}, {}, false});
            ++i;
        } else {
            out.push_back({Token::Text, QString(c), {}, {}, false});
            ++i;
        }
    }
    // A brace pair round a kept code is kept as written too (it bounds
    // what the code does), as is a brace without its partner.
    std::vector<std::size_t> open;
    // A raw code marks each brace open around it, and the closing brace copies its partner's mark.
    // In "{\C1;red}" both braces are kept; in "{\H5;big}" neither is, since blockMtext() writes
    // new ones from the format. The copy is final, as whatever the pair holds has been seen by
    // then.
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (out[k].kind == Token::Open) {
            open.push_back(k);
        } else if (out[k].kind == Token::Close) {
            if (open.empty()) {
                out[k].raw = true;
                continue;
            }
            out[k].raw = out[open.back()].raw;
            open.pop_back();
        } else if (out[k].raw) {
            for (std::size_t o : open) out[o].raw = true;
        }
    }
    for (std::size_t o : open) out[o].raw = true;
    return out;
}

/// The format codes give a run, scoped by braces.
struct State {
    // A copy is pushed at each opening brace, so what is set inside ends with the closing one.
    // fontCode is the argument of \f as written, family its first part.
    bool bold = false, italic = false, underline = false, overline = false;
    QString fontCode, family;
    double height = 0;
};

// Sets the switches whether on or off and stores the height even when it is the base, so each run
// carries its whole state. kFontCode keeps the parts of \f that Qt has no format for.
QTextCharFormat formatOf(const State& s, double base) {
    QTextCharFormat f;
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontOverline(s.overline);
    f.setFontPointSize(editorPointSize(s.height, base));
    f.setProperty(kHeight, s.height);
    if (!s.fontCode.isEmpty()) {
        f.setProperty(kFontCode, s.fontCode);
        if (!s.family.isEmpty()) f.setFontFamilies({s.family});
    }
    return f;
}

// kRaw makes blockMtext() write the run without escaping; gray sets it apart from the text.
QTextCharFormat rawFormat(double base) {
    QTextCharFormat f;
    f.setProperty(kRaw, true);
    f.setForeground(QColor(Qt::gray));
    f.setFontPointSize(editorPointSize(base, base));
    f.setProperty(kHeight, base);
    return f;
}

/// A code the editor understands, applied to the state; false when its
/// argument does not read (it is then kept as written).
bool apply(const Token& t, State& s) {
    const QChar c = t.name;
    if (c == u'L' || c == u'l') s.underline = c == u'L';
    if (c == u'O' || c == u'o') s.overline = c == u'O';
    if (c == u'H') {
        // A trailing x makes the height relative to the one in force: at 2.5, \H2x; gives 5. Zero,
        // negative, infinite or unreadable values leave the state as it was.
        QString a = t.argument.trimmed();
        const bool relative = a.endsWith(u'x') || a.endsWith(u'X');
        if (relative) a.chop(1);
        bool ok = false;
        const double v = a.toDouble(&ok);
        if (!ok || !(v > 0) || !std::isfinite(v)) return false;
        s.height = relative ? s.height * v : v;
    }
    if (c == u'f') {
        // "Arial|b1|i0|c0" gives family Arial, bold, not italic. A flag that is absent leaves bold
        // or italic as it was, and the whole argument is kept for writing back.
        const QStringList parts = t.argument.split(u'|');
        s.fontCode = t.argument;
        s.family = parts.value(0);
        for (const QString& p : parts.mid(1)) {
            if (p.startsWith(u'b')) s.bold = p.mid(1) == QStringLiteral("1");
            if (p.startsWith(u'i')) s.italic = p.mid(1) == QStringLiteral("1");
        }
    }
    return true;
}

}  // namespace

// Scales by height over base and holds the result to 4 to 96 points, so very small or large text
// can still be edited. A height or base that is not positive gives the plain size.
double editorPointSize(double height, double base) {
    if (!(base > 0) || !(height > 0)) return kBasePointSize;
    return std::clamp(kBasePointSize * height / base, 4.0, 96.0);
}

// Replays the tokens into the document, with a stack of states for the braces. Codes that read
// change just the state; text is inserted in the format of the top one.
void mtextToDocument(const std::string& mtext, double height, QTextDocument& doc) {
    doc.clear();
    QTextCursor cursor(&doc);
    std::vector<State> states{State{}};
    states.back().height = height;
    int stacks = 0;
    for (const Token& t : tokens(QString::fromStdString(mtext))) {
        State& s = states.back();
        if (t.kind == Token::Para) {
            cursor.insertBlock();
        } else if (t.kind == Token::Open) {
            if (t.raw) cursor.insertText(t.text, rawFormat(height));
            // The push may move the stored states, so s must not be used after it.
            states.push_back(states.back());
        } else if (t.kind == Token::Close) {
            if (t.raw) cursor.insertText(t.text, rawFormat(height));
            // The bottom state is never popped, so a closing brace without a partner does no harm
            // to the stack.
            if (states.size() > 1) states.pop_back();
        } else if (t.kind == Token::Text) {
            cursor.insertText(t.text, formatOf(s, height));
        } else if (t.raw || (t.name != u'S' && !apply(t, s))) {
            // Reached for raw codes and for codes whose argument does not read. The condition
            // itself does the work for the others: apply() has changed the state, and nothing is
            // inserted.
            cursor.insertText(t.text, rawFormat(height));
        } else if (t.name == u'S') {
            QTextCharFormat f = formatOf(s, height);
            // Without a number of its own, a fraction beside another of the same format would join
            // it into one run and be written as a single \S.
            f.setProperty(kStack, ++stacks);  // each its own run
            f.setFontPointSize(editorPointSize(s.height, height) * 0.75);
            f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            cursor.insertText(t.argument, f);
        }
    }
    // Filling counts as a change in Qt, and the editor takes an unmodified document to mean that
    // the given text still stands.
    doc.setModified(false);
}

namespace {

// The reverse of what codeToken() does for escapes, so that typed backslashes and braces do not
// read as codes. Raw runs and stacks do not go through it.
QString escaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'{' || c == u'}')
            out += QStringLiteral("\\") + c;
        else if (c == QChar(0x00A0))
            out += QStringLiteral("\\~");
        else
            out += c;
    }
    return out;
}

/// A run's \f code: the one it came with, its bold and italic flags as the
/// run has them now; or the embedded font's for bold or italic text.
QString fontCode(const QTextCharFormat& f) {
    const bool bold = f.fontWeight() >= QFont::Bold, italic = f.fontItalic();
    const QString own = f.property(kFontCode).toString();
    if (own.isEmpty()) {
        // Plain text with no font code needs none. Otherwise bold alone gives |b1, and italic
        // alone |b0|i1, after the embedded font's name.
        if (!bold && !italic) return {};
        return QStringLiteral("\\f") + kBoldFamily + (bold ? "|b1" : "|b0") +
               (italic ? "|i1" : "") + ";";
    }
    QStringList parts = own.split(u'|');
    bool hasB = false, hasI = false;
    for (QString& p : parts) {
        // The first part is the family, whose name may itself begin with b or i.
        if (&p == &parts.front()) continue;
        if (p.startsWith(u'b')) {
            hasB = true;
            // A flag is rewritten only when it disagrees with the run, so an untouched code keeps
            // its wording.
            if ((p.mid(1) == QStringLiteral("1")) != bold) p = bold ? "b1" : "b0";
        } else if (p.startsWith(u'i')) {
            hasI = true;
            if ((p.mid(1) == QStringLiteral("1")) != italic) p = italic ? "i1" : "i0";
        }
    }
    // Missing flags go in behind the family, bold before italic: "Arial|c0" made bold and italic
    // becomes "Arial|b1|i1|c0".
    if (!hasB && bold) parts.insert(1, QStringLiteral("b1"));
    if (!hasI && italic) parts.insert(hasB || bold ? 2 : 1, QStringLiteral("i1"));
    return QStringLiteral("\\f") + parts.join(u'|') + ";";
}

// Empty when the run has no height stored, as with plainly typed text, or when it equals the base
// but for rounding. With base 2.5, a run of height 5 gives "\H5;".
QString heightCode(const QTextCharFormat& f, double base) {
    bool ok = false;
    const double h = f.property(kHeight).toDouble(&ok);
    if (!ok || !(h > 0) || std::fabs(h - base) <= 1e-9 * std::max(1.0, base)) return {};
    return QStringLiteral("\\H") + QString::number(h, 'g', 10) + ";";
}

/// One paragraph's runs as MTEXT.
QString blockMtext(const QTextBlock& block, double base) {
    // Font and height are written in braces round each run, but underline and overline as switches
    // outside them, written where the state changes. Neighbouring underlined runs thus share one
    // \L and \l.
    QString out;
    bool underline = false, overline = false;
    const auto toggle = [&](bool want, bool& now, const char* on, const char* off) {
        if (want != now) out += QString::fromLatin1(want ? on : off);
        now = want;
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid()) continue;
        const QTextCharFormat f = frag.charFormat();
        QString text = frag.text();
        // A line break within a paragraph is held as a line separator; in ordinary text it is
        // written as \P below.
        text.replace(QChar::LineSeparator, QStringLiteral("\n"));
        if (f.property(kRaw).toBool()) {
            // Open lines are closed before a kept code, so that its text does not stand within
            // them.
            toggle(false, underline, "\\L", "\\l");
            toggle(false, overline, "\\O", "\\o");
            out += text;
            continue;
        }
        toggle(f.fontUnderline(), underline, "\\L", "\\l");
        toggle(f.fontOverline(), overline, "\\O", "\\o");
        const QString codes = fontCode(f) + heightCode(f, base);
        QString body;
        // A stack's text is the argument of \S, which codeToken() reads as it stands, so it is not
        // escaped.
        if (f.property(kStack).toInt() > 0)
            body = QStringLiteral("\\S") + text + ";";
        else
            body = escaped(text).replace(u'\n', QStringLiteral("\\P"));
        out += codes.isEmpty() ? body : QStringLiteral("{") + codes + body + "}";
    }
    // The next paragraph starts with both switches off, so they are closed here: underlined a and
    // b in two paragraphs give "\La\l\P\Lb\l".
    toggle(false, underline, "\\L", "\\l");
    toggle(false, overline, "\\O", "\\o");
    return out;
}

}  // namespace

// \P goes between paragraphs, not after the last, so an empty document gives an empty string. The
// height must be the one the document was filled with, or runs at the base height would gain \H
// codes.
std::string mtextFromDocument(const QTextDocument& doc, double height) {
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin()) out += QStringLiteral("\\P");
        out += blockMtext(b, height);
    }
    return out.toStdString();
}

}  // namespace host
