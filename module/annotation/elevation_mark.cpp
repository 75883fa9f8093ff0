// biaogao: an elevation mark, a filled triangle standing on its point with
// a leader over it and the elevation above the leader.
#include <cmath>

#include "annotation.h"
#include "data/number_text.h"
#include "notes.h"

namespace kelda {

std::string ElevationText(double metres) {
    const std::string text = FixedText(std::abs(metres), 3);
    // Whatever rounds to nought is ±0.000, never -0.000.
    if (text == "0.000") return "EL±0.000";
    return std::string("EL") + (metres < 0 ? "-" : "+") + text;
}

void ElevationCommand() {
    ads_point at;
    if (acedGetPoint(nullptr, "\n请指定标高位置:", at) != RTNORM) return;
    acedCommand({"-osnap", "off"});
    double metres = 0.0;
    for (;;) {
        const int rc = acedGetReal("\n标高(m):", metres);
        if (rc == RTNORM && std::isfinite(metres)) break;
        if (rc != RTNORM) return;
    }
    const double scale = AnnotationScale();
    const double h = kElevationTriangle * scale;
    const ads_point left{at.x - h, at.y + h, 0}, right{at.x + h, at.y + h, 0};
    const ads_point leaderEnd{left.x + kElevationLeader * scale, left.y, 0};
    const std::string text = ElevationText(metres);
    const TextLayerScope layer;
    const NoteScope note(kElevationNote, text);
    acedCommand({"LINE", at, left, ""});
    acedCommand({"LINE", left, right, ""});
    acedCommand({"LINE", right, at, ""});
    acedCommand({"HATCH", "solid", "w", ads_point{left.x, at.y, 0}, right, ""});
    acedCommand({"LINE", right, leaderEnd, ""});
    acedCommand({"TEXT", ads_point{left.x, left.y + kElevationTextGap * scale, 0},
                 kNoteTextHeight * scale, 0.0, text});
}

}  // namespace kelda
