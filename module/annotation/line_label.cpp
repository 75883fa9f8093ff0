// guanhao: a pipe leg's line label, and the line number in its record.
#include <cmath>
#include <numbers>

#include "annotation.h"
#include "notes.h"

namespace kelda {

namespace {
/// The line number given last, offered again on Enter.
std::string& LastLineNumber() {
    static std::string last;
    return last;
}
}  // namespace

std::string LineLabelText(const std::string& lineNo, const ItemData& leg) {
    return lineNo + "-DN" + std::to_string(leg.bore) + "-" + leg.pressure;
}

TextPlacement LineLabelPlacement(const ads_point& from, const ads_point& to, double halfWidth,
                                 double scale) {
    constexpr double pi = std::numbers::pi;
    // Read from the left or from below: the direction turned into
    // (-90°, 90°]; a leg straight up or down reads upward.
    double a = std::fmod(acutAngle(from, to), pi);
    if (a > pi / 2 + 1e-9) a -= pi;
    const ads_point mid{(from.x + to.x) / 2, (from.y + to.y) / 2, 0};
    TextPlacement p;
    acutPolar(mid, a + pi / 2, halfWidth + kLabelClearance * scale, p.at);
    p.rotation = a;
    p.height = kNoteTextHeight * scale;
    return p;
}

void LineLabelCommand() {
    Leg leg;
    ads_point picked;
    if (!PickLeg(leg, picked)) return;
    std::string lineNo;
    for (;;) {
        if (acedGetString(1, "\n管道号:", lineNo) != RTNORM) return;
        if (lineNo.empty()) lineNo = LastLineNumber();
        if (lineNo.empty()) continue;
        // Nothing written may be cut: asked again rather than shortened.
        if (LineLabelText(lineNo, leg.item).size() <= kMostLabelBytes) break;
        acutPrintf("\n管道号太长, 其标注最多 " + std::to_string(kMostLabelBytes) +
                   " 个字节, 请重新输入");
    }
    LastLineNumber() = lineNo;
    const double scale = AnnotationScale();
    const TextPlacement p = LineLabelPlacement(leg.from, leg.to, leg.halfWidth, scale);
    // A label placed before at this leg's place is replaced.
    for (const auto& note : FindNotes(kLineLabelNote))
        for (const auto& at : note.textPoints)
            if (acutDistance(at, p.at) <= 1e-6 * scale) EraseNote(note);
    SetLegLineNumber(leg, lineNo);
    const std::string text = LineLabelText(lineNo, leg.item);
    const TextLayerScope layer;
    const NoteScope note(kLineLabelNote, text);
    acedCommand({"TEXT", "J", "BC", p.at, p.height, p.rotation * 180.0 / std::numbers::pi, text});
}

}  // namespace kelda
