// Straight pipe: one line, or two walls with a centre line between them.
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

int CKeldaDlg::DrawPipeRun(const ads_point& from, const ads_point& to, double halfWidth) {
    ItemData item = MakeItem(ItemKind::Pipe, "管子", BoreOfHalf(halfWidth));
    item.length = acutDistance(from, to);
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
        DrawPipeRun(insertPt, current, h);
    }
}
