// A drawing with every kind of thing the DXF files carry, shared by the tests
// and the fixture tool. The ezdxf check (ezdxf_check.py) expects exactly this.
#pragma once

#include <memory>
#include <numbers>

#include "acad/dbobj.h"
#include "acdrawing/drawing.h"

namespace kelda::test {

inline void putXrecord(AcDbDictionary& dict, const char* name, std::vector<XrecordItem> items) {
    auto* x = new AcDbXrecord;
    AcDbObjectId id;
    dict.setAt(name, x, id);
    x->setItems(std::move(items));
    x->close();
}

inline XrecordItem textItem(int code, std::string text) {
    XrecordItem i;
    i.code = code;
    i.kind = XrecordItem::kText;
    i.text = std::move(text);
    return i;
}

inline std::unique_ptr<host::Drawing> sampleDrawing() {
    using namespace host;
    constexpr double pi = std::numbers::pi;
    auto d = Drawing::createDefault();
    {
        Layer& l = d->addLayer("管道");
        l.color = 1;
        l.linetype = "CENTER";
    }
    {
        Layer& l = d->addLayer("阀门");
        l.color = 3;
        l.linetype = "HIDDEN";
    }
    {
        Layer& l = d->addLayer("OFF层");
        l.color = -5;
        l.linetype = "DASHED";
    }
    d->setHeaderVar("DIMSCALE", 100.0);
    d->setHeaderVar("ORTHOMODE", 1);
    d->setHeaderVar("OSMODE", 35);
    d->setHeaderVar("INSBASE", Vec3{1.5, -2.0, 0.0});
    d->setHeaderVar("PROJECTNAME", std::string("管线工程"));

    d->setCurrentLayer("0");
    d->setCurrentColor(1);
    d->addEntity(LineGeom{{0, 0, 0}, {100, 0, 0}});  // red on layer 0
    d->setCurrentColor(kColorByLayer);
    d->setCurrentLayer("管道");
    d->addEntity(LineGeom{{0, 10, 0}, {100, 60.25, 0}});
    d->addEntity(ArcGeom{{50, 50, 0}, 20, 0.25, 1.75 * pi});
    {
        Entity& c = d->addEntity(CircleGeom{{10, 40, 0}, 5});
        c.color = 5;
        c.linetype = "DASHED";
    }
    d->addEntity(
        LwPolylineGeom{{{0, 70, 0}, {20, 70, 0.5}, {40, 70, -0.25}, {60, 80, 0}}, false, 0.7});
    d->addEntity(LwPolylineGeom{{{80, 20, 1}, {84, 20, 1}}, true, 2.0});  // donut
    {
        HatchGeom h;
        h.loops.push_back(
            {HatchLineEdge{{60, 30, 0}, {80, 30, 0}}, HatchArcEdge{{70, 30, 0}, 10, 0, pi, true}});
        // Clockwise over the top from (20,20) to (30,20), then back.
        h.loops.push_back(
            {HatchArcEdge{{25, 20, 0}, 5, pi, 0, false}, HatchLineEdge{{30, 20, 0}, {20, 20, 0}}});
        Entity& e = d->addEntity(h);
        e.color = 4;
    }
    d->addEntity(TextGeom{{5, 90, 0}, 3.5, 0.0, "水管 DN100 %%c108"});
    d->addEntity(TextGeom{{70, 90, 0}, 2.5, pi / 6, "Rotated"});

    Block& valve = d->addBlock("阀");
    valve.base = Vec3{1, 1, 0};
    valve.entities.push_back(Entity{
        .linetype = "BYBLOCK", .color = kColorByBlock, .geom = LineGeom{{0, 0, 0}, {2, 2, 0}}});
    valve.entities.push_back(Entity{.geom = LineGeom{{0, 2, 0}, {2, 0, 0}}});
    valve.entities.push_back(Entity{
        .layer = "阀门", .linetype = "CONTINUOUS", .color = 2, .geom = CircleGeom{{1, 1, 0}, 1}});
    {
        d->setCurrentLayer("阀门");
        Entity& e = d->addEntity(InsertGeom{"阀", {90, 50, 0}, 2.0, 1.5, pi / 4});
        e.color = 6;
    }
    d->setCurrentLayer("管道");

    AcDbDictionary* root = nullptr;
    d->getNamedObjectsDictionary(root, AcDb::kForWrite);
    auto* duz = new AcDbDictionary;
    AcDbObjectId duzId;
    root->setAt("DUZ_DICT", duz, duzId);
    XrecordItem real;
    real.code = 40;
    real.kind = XrecordItem::kReal;
    real.real = 2.5;
    XrecordItem integer;
    integer.code = 70;
    integer.kind = XrecordItem::kInt;
    integer.integer = 3;
    XrecordItem point;
    point.code = 10;
    point.kind = XrecordItem::kPoint;
    point.point = ads_point{1.25, -3.5, 0.0};
    putXrecord(*duz, "CHANSHU",
               {textItem(1, "100.000000"), textItem(1, "中文参数"), real, integer, point});
    auto* sub = new AcDbDictionary;
    AcDbObjectId subId;
    duz->setAt("SUB", sub, subId);
    putXrecord(*sub, "XR2", {textItem(1, "nested")});
    sub->close();
    duz->close();
    root->close();
    return d;
}

}  // namespace kelda::test
