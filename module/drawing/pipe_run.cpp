// Straight pipe: one line, or two walls with a centre line between them.
#include <cmath>

#include "drawing/geometry.h"
#include "layers.h"
#include "routing/KeldaDlg.h"

using namespace kelda;

kelda::ItemData CKeldaDlg::MakeItem(ItemKind kind, std::string name, int bore, int bore2) const {
    ItemData item;
    item.kind = kind;
    item.name = std::move(name);
    item.bore = bore;
    item.bore2 = bore2;
    item.pressure = m_pressure;
    const bool valveJoint =
        kind == ItemKind::Valve || kind == ItemKind::Strainer || kind == ItemKind::SafetyValve;
    item.joint = valveJoint ? m_valveJoint : m_jointType;
    item.lineType = m_lineType;
    return item;
}

int CKeldaDlg::BoreOfHalf(double halfWidth) const {
    for (const auto& [half, bore] : m_boreByHalf)
        if (bore > 0 && half == halfWidth) return bore;
    return m_itemBore;
}

bool CKeldaDlg::CountPipeRun(const ads_point& from, const ads_point& to) {
    constexpr double kSame = 1e-6;
    const auto near = [](double a, double b) { return std::abs(a - b) <= kSame; };
    const auto same = [&](const std::array<double, 4>& run) {
        const auto& [x1, y1, x2, y2] = run;
        return (near(x1, from.x) && near(y1, from.y) && near(x2, to.x) && near(y2, to.y)) ||
               (near(x1, to.x) && near(y1, to.y) && near(x2, from.x) && near(y2, from.y));
    };
    // A run the same either way starts within kSame of from.x or to.x (no
    // run is the same as one with an x that is not finite); the window is
    // wider than kSame so that rounding cannot leave one out.
    if (std::isfinite(from.x) && std::isfinite(to.x))
        for (const double x : {from.x, to.x}) {
            const auto last = m_pipeCountedByX.upper_bound(x + 4 * kSame);
            for (auto it = m_pipeCountedByX.lower_bound(x - 4 * kSame); it != last; ++it)
                if (same(m_pipeCounted[it->second])) return false;
        }
    if (std::isfinite(from.x)) m_pipeCountedByX.emplace(from.x, m_pipeCounted.size());
    m_pipeCounted.push_back({from.x, from.y, to.x, to.y});
    return true;
}

int CKeldaDlg::DrawPipeRun(const ads_point& from, const ads_point& to, double halfWidth) {
    ItemData item = MakeItem(ItemKind::Pipe, "管子", BoreOfHalf(halfWidth));
    // A run drawn over one already drawn (the leg of an elbow turning up at
    // the start is drawn twice) is the same pipe: its length counts once.
    item.length = CountPipeRun(from, to) ? acutDistance(from, to) : 0.0;
    item.flow = m_runDrawnBack ? 2 : 1;
    const ItemScope scope(m_items, std::move(item));
    if (m_lineType == 1) {
        SetCurrentLayer("kdpipe");
        SetColor(m_color);
        acedCommand({"LINE", from, to, ""});
    } else if (m_lineType == 2) {
        const double a = acutAngle(from, to);
        ads_point wallA, wallB, wallC, wallD;
        acutPolar(from, a + 1.5708, halfWidth, wallA);
        acutPolar(from, a + 4.7124, halfWidth, wallB);
        acutPolar(to, a + 1.5708, halfWidth, wallC);
        acutPolar(to, a + 4.7124, halfWidth, wallD);
        SetColor(m_color);
        SetCurrentLayer("kdpipe");
        SetLayerLinetype("CONTINUOUS", "kdpipe");
        acedCommand({"LINE", wallA, wallC, ""});
        acedCommand({"LINE", wallB, wallD, ""});
        SetCurrentLayer("kdcenter");
        SetLayerLinetype("CENTER", "kdcenter");
        SetColor("4");
        acedCommand({"LINE", from, to, ""});
        SetCurrentLayer("kdpipe");
    }
    SetColor("7");
    return 1;
}

void CKeldaDlg::PlaceOnRun(ads_point& insertPt, const ads_point& curPt, double h, double a) {
    const ads_point current = curPt;
    if (OffRun(a, acutAngle(current, insertPt))) {
        insertPt = current;
    } else if (m_atCurrent == 0) {
        // Drawn from the fitting back to the current point: the route
        // flows the other way.
        m_runDrawnBack = true;
        DrawPipeRun(insertPt, current, h);
        m_runDrawnBack = false;
    }
}
