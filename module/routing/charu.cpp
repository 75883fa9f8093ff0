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
constexpr const char* kEdited = "\n管道已被编辑, 其线条不再是一段直管, 不能在其上插入管件";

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

/// How a step of an insertion ends: Done (inserted, or the user left),
/// Again (nothing was drawn: ask for another pick), or GoOn to the next
/// step.
enum class Outcome { Done, Again, GoOn };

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

/// One insertion into a leg: the route settings record it draws with, the
/// leg's dimension row, the fitting chosen and where it stands.
class Insertion {
public:
    explicit Insertion(const Leg& leg)
        : leg_(leg), dlg_(CWnd::FromHandle(adsw_acadMainWnd())), a_(acutAngle(leg.from, leg.to)) {
        TakeSettings(dlg_, leg);
    }

    /// Inserts at the pick. Again: nothing was drawn and the user is asked
    /// for another pick.
    Outcome Run(const ads_point& pick) {
        length_ = acutDistance(leg_.from, leg_.to);
        if (!(length_ > kSame)) {
            acutPrintf(kNotAPipe);
            return Outcome::Again;
        }
        if (!dlg_.ReadDimRow(std::to_string(leg_.item.bore), row_))
            return Outcome::Done;  // it told why
        if (const Outcome chosen = ChooseFitting(); chosen != Outcome::GoOn) return chosen;
        if (!dlg_.ReadScaleRecord()) return Outcome::Done;
        if (const Outcome placed = Place(pick); placed != Outcome::GoOn) return placed;
        CutLeg();
        DrawFittingAndPieces();
        SetCurrentLayer("kdpipe");
        SetColor("7");
        return Outcome::Done;
    }

private:
    double Col(int k) const { return row_[static_cast<std::size_t>(k - 2)]; }
    bool SideOutlet() const {
        return fitting_->draw == FittingDraw::Strainer && fitting_->kind == 3;
    }

    /// The fitting dialog with the leg's bore: a fitting that goes into a
    /// drawn pipe goes on, another is refused.
    Outcome ChooseFitting() {
        CGuanjian dialog(leg_.item.bore, CWnd::FromHandle(adsw_acadMainWnd()));
        dialog.DoModal();
        name_ = dialog.m_fitting;
        dlg_.m_flowDir = dialog.m_flowDir;
        dlg_.m_handwheel = dialog.m_handwheel;
        if (name_ == "退出" || name_ == "取消") return Outcome::Done;
        const FittingKind* fitting = FindFitting(name_);
        if (!fitting || !GoesIntoDrawnPipe(*fitting)) {
            acutPrintf(kRoutingOnly);
            return Outcome::Again;
        }
        fitting_ = fitting;
        return Outcome::GoOn;
    }

    /// Where the fitting stands, from begin_ to end_ along the leg in the
    /// direction of flow: a flanged valve or strainer with its inlet flange
    /// and the mating flange on its outlet, a side-outlet strainer up to its
    /// blind ring, a break line between its two points; refused where the
    /// leg has no room for it.
    Outcome Place(const ads_point& pick) {
        begin_ = Along(leg_, pick);
        double end = begin_;
        const bool flanged = dlg_.m_valveJoint == 1;
        face_ = fitting_->dimColumn ? Col(fitting_->dimColumn) : 0.0;
        if (fitting_->draw == FittingDraw::BreakLine) {
            ads_point second;
            const ads_point first = Polar(leg_.from, a_, begin_);
            if (!AskPoint(&first, kSecondPrompt, second)) return Outcome::Done;
            acedCommand({"-osnap", "off"});
            end = Along(leg_, second);
            if (end < begin_) std::swap(begin_, end);
            // Two points that fall together on the leg would split it with
            // no gap between the marks.
            if (!(end - begin_ > kSame)) {
                acutPrintf(kNoRoom);
                return Outcome::Again;
            }
        } else if (SideOutlet()) {
            end = begin_ + (flanged ? Col(7) + face_ + Col(8) : face_);
        } else {
            end = begin_ + (flanged ? 2 * Col(7) + face_ : face_);
        }
        if (end > length_ + kSame) {
            acutPrintf(kNoRoom);
            return Outcome::Again;
        }
        end_ = end;
        return Outcome::GoOn;
    }

    /// The leg's lines go; what is left of them is drawn again as two legs.
    void CutLeg() {
        std::vector<CommandArg> erase{"ERASE"};
        for (const auto& e : leg_.entities) erase.emplace_back(e);
        erase.emplace_back("");
        acedCommand(erase);
    }

    void DrawFittingAndPieces() {
        RouteRecorder& takeoff = dlg_.m_takeoff;
        takeoff.BeginRoute();
        takeoff.SetBore(Col(2), leg_.item.bore);
        takeoff.SetHeading(a_);
        takeoff.SetLineNumber(leg_.item.lineNo);
        const ads_point start = Polar(leg_.from, a_, begin_);
        const ads_point stop = Polar(leg_.from, a_, end_);
        if (begin_ > kSame) dlg_.DrawPipeRun(leg_.from, start, Col(2));
        DrawFitting(start, stop);
        // The pipe after a flanged outlet bolts to it with a mating flange,
        // as the next leg of a route does; a side-outlet strainer's
        // straight end is blind.
        ads_point next = stop;
        if (fitting_->draw == FittingDraw::Valve ||
            (fitting_->draw == FittingDraw::Strainer && !SideOutlet()))
            next = dlg_.m_curPt;
        if (dlg_.m_prevFlanged == 1 && !SideOutlet()) {
            next = Polar(dlg_.m_curPt, a_, Col(7));
            ads_point f = next;
            dlg_.DrawFlange(f, Col(2), Col(6), Col(7), Col(8), Col(9) / 2, a_ + 3.1416);
            dlg_.m_prevFlanged = 0;
        }
        if (length_ - end_ > kSame) dlg_.DrawPipeRun(next, leg_.to, Col(2));
        takeoff.Items().Flush();
    }

    /// The fitting by the routing loop's own operations, under its record.
    void DrawFitting(const ads_point& start, const ads_point& stop) {
        ItemData record =
            RouteItem(dlg_.ItemSettings(), KindOfFitting(fitting_->draw), name_, leg_.item.bore);
        record.lineNo = leg_.item.lineNo;
        const ItemScope item(dlg_.m_takeoff.Items(), std::move(record));
        dlg_.m_curPt = start;
        dlg_.m_atCurrent = 1;  // the pipe up to it is there
        dlg_.m_prevFlanged = 0;
        ads_point at = start;
        ads_point scratch = start;
        switch (fitting_->draw) {
            case FittingDraw::Valve:
                dlg_.DrawValve(at, dlg_.m_curPt, Col(2), Col(6), Col(7), Col(8), Col(9) / 2, face_,
                               a_, fitting_->kind);
                break;
            case FittingDraw::Strainer:
                // A cancelled side outlet keeps what is drawn, as in a route.
                dlg_.DrawStrainer(at, dlg_.m_curPt, Col(2), Col(6), Col(7), Col(8), Col(9) / 2,
                                  face_, a_, fitting_->kind, scratch);
                break;
            default:
                dlg_.DrawBreakMark(start, Col(2), a_);
                dlg_.DrawBreakMark(stop, Col(2), a_);
                break;
        }
    }

    const Leg& leg_;
    CKeldaDlg dlg_;
    const double a_;
    double length_ = 0;
    DimRowValues row_{};
    std::string name_;
    const FittingKind* fitting_ = nullptr;
    double begin_ = 0, end_ = 0, face_ = 0;
};

Outcome InsertIntoLeg(const Leg& leg, const ads_point& pick) { return Insertion(leg).Run(pick); }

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
        // Its record would count what is left of it as well as the pieces.
        if (leg->edited) {
            acutPrintf(kEdited);
            continue;
        }
        if (InsertIntoLeg(*leg, pick) == Outcome::Done) return;
    }
}

}  // namespace kelda
