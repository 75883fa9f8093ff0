// charu: a fitting put into a leg of pipe drawn before. The leg is cut where
// the fitting and its flanges stand and the fitting drawn there by the
// routing loop's own operations, with the settings of the route the leg
// was drawn with; the leg's record becomes the records of the two pieces
// left, and the fitting's is added, all of the leg's line number.
#include "charu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KeldaDlg.h"
#include "acad/mfc.h"
#include "annotation/notes.h"
#include "drawing/geometry.h"
#include "drawing/layers.h"
#include "fittings.h"
#include "guanjian.h"

namespace kelda {

namespace {

constexpr const char* kPickPrompt = "\n请选择管道上的管件插入点: ";
constexpr const char* kSecondPrompt = "\n请选择断开线第二点: ";
constexpr const char* kNotAPipe = "\n所选对象不是管道";
constexpr const char* kRoutingOnly = "\n此管件只能在画管线时插入";
constexpr const char* kNoRoom = "\n管道长度不够, 此处放不下所选管件";

// Lengths closer than this are one point.
constexpr double kSame = 1e-6;

/// The fittings that sit in a straight pipe and keep its bore: the valves,
/// the strainers and the break line. The rest change the bore, turn or end
/// the route, and go in only while it is drawn.
bool GoesIntoDrawnPipe(const FittingKind& f) {
    return f.draw == FittingDraw::Valve || f.draw == FittingDraw::Strainer ||
           f.draw == FittingDraw::BreakLine;
}

/// Where along the leg (distance from its start) a point falls, kept on it.
double Along(const Leg& leg, const ads_point& p) {
    const double length = acutDistance(leg.from, leg.to);
    const double dx = leg.to.x - leg.from.x, dy = leg.to.y - leg.from.y;
    const double t = ((p.x - leg.from.x) * dx + (p.y - leg.from.y) * dy) / length;
    return std::clamp(t, 0.0, length);
}

enum class Outcome { Done, Again };

/// The route settings record of the leg: the class, joints, line type and
/// colour it was drawn with. A leg recorded before pipe kept its route's
/// valve joint and colour is taken as flanged, in the colour of its lines.
void TakeSettings(CKeldaDlg& dlg, const Leg& leg) {
    const ItemData& item = leg.item;
    dlg.m_pressure = item.pressure;
    dlg.m_jointType = item.joint;
    dlg.m_lineType = item.lineType;
    dlg.m_valveJoint = item.valveJoint == 2 ? 2 : 1;
    int color = item.color;
    if (color < 1 || color > 8) {
        color = 7;
        for (const auto& e : leg.entities) {
            resbuf* data = acdbEntGet(e);
            bool pipeLine = false;
            int entityColor = 0;
            for (const resbuf* rb = data; rb; rb = rb->rbnext) {
                if (rb->restype == 8) pipeLine = rb->resval.rstring == "kdpipe";
                if (rb->restype == 62) entityColor = rb->resval.rint;
            }
            acutRelRb(data);
            if (pipeLine && entityColor >= 1 && entityColor <= 8) {
                color = entityColor;
                break;
            }
        }
    }
    dlg.m_color = std::to_string(color);
}

/// Inserts into the leg at the pick. Again: nothing was drawn and the user
/// is asked for another pick.
Outcome InsertIntoLeg(const Leg& leg, const ads_point& pick) {
    const double length = acutDistance(leg.from, leg.to);
    if (!(length > kSame)) {
        acutPrintf(kNotAPipe);
        return Outcome::Again;
    }
    const int bore = leg.item.bore;
    CKeldaDlg dlg(CWnd::FromHandle(adsw_acadMainWnd()));
    TakeSettings(dlg, leg);
    DimRowValues row{};
    if (!dlg.ReadDimRow(std::to_string(bore), row)) return Outcome::Done;  // it told why
    auto col = [&row](int k) { return row[static_cast<std::size_t>(k - 2)]; };

    std::string name;
    {
        CGuanjian dialog(bore, CWnd::FromHandle(adsw_acadMainWnd()));
        dialog.DoModal();
        name = dialog.m_fitting;
        dlg.m_flowDir = dialog.m_flowDir;
        dlg.m_handwheel = dialog.m_handwheel;
    }
    if (name == "退出" || name == "取消") return Outcome::Done;
    const FittingKind* fitting = FindFitting(name);
    if (!fitting || !GoesIntoDrawnPipe(*fitting)) {
        acutPrintf(kRoutingOnly);
        return Outcome::Again;
    }
    if (!dlg.ReadScaleRecord()) return Outcome::Done;

    // The fitting stands from `begin` to `end` along the leg, in the
    // direction of flow: a flanged valve or strainer with its inlet flange
    // and the mating flange on its outlet, a side-outlet strainer up to its
    // blind ring, a break line between its two points.
    const double a = acutAngle(leg.from, leg.to);
    double begin = Along(leg, pick);
    double end = begin;
    const bool flanged = dlg.m_valveJoint == 1;
    const double face = fitting->dimColumn ? col(fitting->dimColumn) : 0.0;
    if (fitting->draw == FittingDraw::BreakLine) {
        ads_point second;
        const ads_point first = Polar(leg.from, a, begin);
        if (!AskPoint(&first, kSecondPrompt, second)) return Outcome::Done;
        acedCommand({"-osnap", "off"});
        end = Along(leg, second);
        if (end < begin) std::swap(begin, end);
    } else if (fitting->draw == FittingDraw::Strainer && fitting->kind == 3) {
        end = begin + (flanged ? col(7) + face + col(8) : face);
    } else {
        end = begin + (flanged ? 2 * col(7) + face : face);
    }
    if (end > length + kSame) {
        acutPrintf(kNoRoom);
        return Outcome::Again;
    }

    // The leg's lines go; what is left of them is drawn again as two legs.
    std::vector<CommandArg> erase{"ERASE"};
    for (const auto& e : leg.entities) erase.emplace_back(e);
    erase.emplace_back("");
    acedCommand(erase);

    RouteRecorder& takeoff = dlg.m_takeoff;
    takeoff.BeginRoute();
    takeoff.SetBore(col(2), bore);
    takeoff.SetHeading(a);
    takeoff.SetLineNumber(leg.item.lineNo);
    const ads_point start = Polar(leg.from, a, begin);
    const ads_point stop = Polar(leg.from, a, end);
    if (begin > kSame) dlg.DrawPipeRun(leg.from, start, col(2));
    {
        ItemData record = RouteItem(dlg.ItemSettings(), KindOfFitting(fitting->draw), name, bore);
        record.lineNo = leg.item.lineNo;
        const ItemScope item(takeoff.Items(), std::move(record));
        dlg.m_curPt = start;
        dlg.m_atCurrent = 1;  // the pipe up to it is there
        dlg.m_prevFlanged = 0;
        ads_point at = start;
        ads_point scratch = start;
        switch (fitting->draw) {
            case FittingDraw::Valve:
                dlg.DrawValve(at, dlg.m_curPt, col(2), col(6), col(7), col(8), col(9) / 2, face, a,
                              fitting->kind);
                break;
            case FittingDraw::Strainer:
                // A cancelled side outlet keeps what is drawn, as in a route.
                dlg.DrawStrainer(at, dlg.m_curPt, col(2), col(6), col(7), col(8), col(9) / 2, face,
                                 a, fitting->kind, scratch);
                break;
            default:
                dlg.DrawBreakMark(start, col(2), a);
                dlg.DrawBreakMark(stop, col(2), a);
                break;
        }
    }
    // The pipe after a flanged outlet bolts to it with a mating flange, as
    // the next leg of a route does; a side-outlet strainer's straight end
    // is blind.
    const bool sideOutlet = fitting->draw == FittingDraw::Strainer && fitting->kind == 3;
    ads_point next = stop;
    if (fitting->draw == FittingDraw::Valve ||
        (fitting->draw == FittingDraw::Strainer && !sideOutlet))
        next = dlg.m_curPt;
    if (dlg.m_prevFlanged == 1 && !sideOutlet) {
        next = Polar(dlg.m_curPt, a, col(7));
        ads_point f = next;
        dlg.DrawFlange(f, col(2), col(6), col(7), col(8), col(9) / 2, a + 3.1416);
        dlg.m_prevFlanged = 0;
    }
    if (length - end > kSame) dlg.DrawPipeRun(next, leg.to, col(2));
    takeoff.Items().Flush();
    SetCurrentLayer("kdpipe");
    SetColor("7");
    return Outcome::Done;
}

}  // namespace

void InsertIntoPipeCommand() {
    for (;;) {
        ads_name entity;
        ads_point pick;
        if (acedEntSel(kPickPrompt, entity, pick) != RTNORM) return;  // Esc, Enter: nothing
        acedCommand({"-osnap", "off"});
        const auto leg = LegOfEntity(entity);
        if (!leg) {
            acutPrintf(kNotAPipe);
            continue;
        }
        if (InsertIntoLeg(*leg, pick) == Outcome::Done) return;
    }
}

}  // namespace kelda
