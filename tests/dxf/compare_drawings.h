// Compares two drawings field by field with gtest expectations. Angles pass
// through degrees in the file, so reals are compared to a few ulps.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "acad/dbobj.h"
#include "acdrawing/drawing.h"

namespace kelda::test {

inline void expectNear(double a, double b, const std::string& what) {
    EXPECT_NEAR(a, b, 1e-9 * std::max(1.0, std::fabs(a))) << what;
}
inline void expectSame(const host::Vec3& a, const host::Vec3& b, const std::string& what) {
    expectNear(a.x, b.x, what + ".x");
    expectNear(a.y, b.y, what + ".y");
    expectNear(a.z, b.z, what + ".z");
}

inline void expectSameGeometry(const host::Geometry& ga, const host::Geometry& gb,
                               const std::string& w) {
    using namespace host;
    ASSERT_EQ(ga.index(), gb.index()) << w;
    if (const auto* ln = std::get_if<LineGeom>(&ga)) {
        const auto& b = std::get<LineGeom>(gb);
        expectSame(ln->a, b.a, w + " start");
        expectSame(ln->b, b.b, w + " end");
    } else if (const auto* ar = std::get_if<ArcGeom>(&ga)) {
        const auto& b = std::get<ArcGeom>(gb);
        expectSame(ar->centre, b.centre, w);
        expectNear(ar->radius, b.radius, w + " radius");
        expectNear(ar->startAngle, b.startAngle, w + " start angle");
        expectNear(ar->endAngle, b.endAngle, w + " end angle");
    } else if (const auto* ci = std::get_if<CircleGeom>(&ga)) {
        const auto& b = std::get<CircleGeom>(gb);
        expectSame(ci->centre, b.centre, w);
        expectNear(ci->radius, b.radius, w + " radius");
    } else if (const auto* pl = std::get_if<LwPolylineGeom>(&ga)) {
        const auto& b = std::get<LwPolylineGeom>(gb);
        EXPECT_EQ(pl->closed, b.closed) << w;
        expectNear(pl->constantWidth, b.constantWidth, w + " width");
        ASSERT_EQ(pl->vertices.size(), b.vertices.size()) << w;
        for (std::size_t i = 0; i < pl->vertices.size(); ++i) {
            expectNear(pl->vertices[i].x, b.vertices[i].x, w + " vertex x");
            expectNear(pl->vertices[i].y, b.vertices[i].y, w + " vertex y");
            expectNear(pl->vertices[i].bulge, b.vertices[i].bulge, w + " bulge");
        }
    } else if (const auto* ha = geomIf<HatchGeom>(ga)) {
        const auto& b = geomGet<HatchGeom>(gb);
        EXPECT_EQ(ha->solid, b.solid) << w;
        EXPECT_EQ(ha->pattern, b.pattern) << w;
        ASSERT_EQ(ha->loops.size(), b.loops.size()) << w;
        for (std::size_t i = 0; i < ha->loops.size(); ++i) {
            ASSERT_EQ(ha->loops[i].size(), b.loops[i].size()) << w << " loop " << i;
            for (std::size_t k = 0; k < ha->loops[i].size(); ++k) {
                const auto& ea = ha->loops[i][k];
                const auto& eb = b.loops[i][k];
                ASSERT_EQ(ea.index(), eb.index()) << w << " edge kind";
                if (const auto* la = std::get_if<HatchLineEdge>(&ea)) {
                    expectSame(la->a, std::get<HatchLineEdge>(eb).a, w + " edge start");
                    expectSame(la->b, std::get<HatchLineEdge>(eb).b, w + " edge end");
                } else {
                    const auto& aa = std::get<HatchArcEdge>(ea);
                    const auto& ab = std::get<HatchArcEdge>(eb);
                    expectSame(aa.centre, ab.centre, w + " arc centre");
                    expectNear(aa.radius, ab.radius, w + " arc radius");
                    expectNear(aa.startAngle, ab.startAngle, w + " arc start");
                    expectNear(aa.endAngle, ab.endAngle, w + " arc end");
                    EXPECT_EQ(aa.counterClockwise, ab.counterClockwise) << w;
                }
            }
        }
    } else if (const auto* tx = geomIf<TextGeom>(ga)) {
        const auto& b = geomGet<TextGeom>(gb);
        expectSame(tx->position, b.position, w);
        expectNear(tx->height, b.height, w + " height");
        expectNear(tx->rotation, b.rotation, w + " rotation");
        EXPECT_EQ(tx->text, b.text) << w;
    } else if (const auto* in = geomIf<InsertGeom>(ga)) {
        const auto& b = geomGet<InsertGeom>(gb);
        EXPECT_EQ(in->block, b.block) << w;
        expectSame(in->position, b.position, w);
        expectNear(in->xScale, b.xScale, w + " x scale");
        expectNear(in->yScale, b.yScale, w + " y scale");
        expectNear(in->rotation, b.rotation, w + " rotation");
    }
}

template <class List>
inline void expectSameEntities(const List& a, const List& b, const std::string& where,
                               bool sameHandles) {
    ASSERT_EQ(a.size(), b.size()) << where;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string w =
            where + " entity " + std::to_string(i) + " " + host::entityTypeName(a[i]);
        if (sameHandles) {
            EXPECT_EQ(a[i].handle, b[i].handle) << w;
        }
        EXPECT_EQ(a[i].layer, b[i].layer) << w;
        EXPECT_EQ(a[i].color, b[i].color) << w;
        EXPECT_EQ(a[i].linetype, b[i].linetype) << w;
        expectSameGeometry(a[i].geom, b[i].geom, w);
    }
}

inline void expectSameObject(host::Drawing& da, std::uint64_t ha, host::Drawing& db,
                             std::uint64_t hb, const std::string& path) {
    AcDbObject* a = da.objectAt(ha);
    AcDbObject* b = db.objectAt(hb);
    ASSERT_TRUE(a && b) << path;
    ASSERT_STREQ(a->className(), b->className()) << path;
    EXPECT_EQ(ha, hb) << path << " handle";
    if (auto* xa = dynamic_cast<AcDbXrecord*>(a)) {
        const auto& ia = xa->items();
        const auto& ib = dynamic_cast<AcDbXrecord*>(b)->items();
        ASSERT_EQ(ia.size(), ib.size()) << path;
        for (std::size_t i = 0; i < ia.size(); ++i) {
            EXPECT_EQ(ia[i].code, ib[i].code) << path << " item " << i;
            EXPECT_EQ(ia[i].kind, ib[i].kind) << path << " item " << i;
            EXPECT_EQ(ia[i].text, ib[i].text) << path << " item " << i;
            EXPECT_EQ(ia[i].real, ib[i].real) << path << " item " << i;
            EXPECT_EQ(ia[i].integer, ib[i].integer) << path << " item " << i;
            EXPECT_EQ(ia[i].point, ib[i].point) << path << " item " << i;
        }
        return;
    }
    auto* dictA = dynamic_cast<AcDbDictionary*>(a);
    auto* dictB = dynamic_cast<AcDbDictionary*>(b);
    const auto ea = dictA->entries();
    const auto eb = dictB->entries();
    ASSERT_EQ(ea.size(), eb.size()) << path;
    for (std::size_t i = 0; i < ea.size(); ++i) {
        EXPECT_EQ(ea[i].first, eb[i].first) << path;
        EXPECT_EQ(db.objectAt(eb[i].second.handle())->ownerId().handle(), hb) << path << " owner";
        expectSameObject(da, ea[i].second.handle(), db, eb[i].second.handle(),
                         path + "/" + ea[i].first);
    }
}

/// Everything the drawing holds, as a saved and read drawing must keep it.
inline void expectSameDrawing(host::Drawing& a, host::Drawing& b) {
    ASSERT_EQ(a.layers().size(), b.layers().size());
    for (std::size_t i = 0; i < a.layers().size(); ++i) {
        EXPECT_EQ(a.layers()[i].name, b.layers()[i].name);
        EXPECT_EQ(a.layers()[i].color, b.layers()[i].color) << a.layers()[i].name;
        EXPECT_TRUE(host::equalsNoCase(a.layers()[i].linetype, b.layers()[i].linetype))
            << a.layers()[i].name;
    }
    ASSERT_EQ(a.linetypes().size(), b.linetypes().size());
    for (std::size_t i = 0; i < a.linetypes().size(); ++i) {
        EXPECT_EQ(a.linetypes()[i].name, b.linetypes()[i].name);
        EXPECT_EQ(a.linetypes()[i].description, b.linetypes()[i].description);
        EXPECT_EQ(a.linetypes()[i].pattern, b.linetypes()[i].pattern) << a.linetypes()[i].name;
    }
    EXPECT_EQ(a.headerVars(), b.headerVars());
    EXPECT_EQ(a.currentLayer(), b.currentLayer());
    EXPECT_EQ(a.currentColor(), b.currentColor());
    expectSameEntities(a.entities(), b.entities(), "model", true);
    ASSERT_EQ(a.blocks().size(), b.blocks().size());
    for (std::size_t i = 0; i < a.blocks().size(); ++i) {
        EXPECT_EQ(a.blocks()[i].name, b.blocks()[i].name);
        expectSame(a.blocks()[i].base, b.blocks()[i].base, "block base");
        expectSameEntities(a.blocks()[i].entities, b.blocks()[i].entities,
                           "block " + a.blocks()[i].name, false);
    }
    expectSameObject(a, a.namedObjectsHandle(), b, b.namedObjectsHandle(), "root");
}

}  // namespace kelda::test
