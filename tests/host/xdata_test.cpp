// Extended data on objects: each application's data is replaced on its own,
// and what comes back is what went in, item for item.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "acad/dbobj.h"
#include "acdrawing/drawing.h"
#include "test_support.h"

using testing_support::ScriptedHost;

namespace {

struct Item {
    short code;
    std::string text;
    double real = 0;
    long integer = 0;
    ads_point point{};
};

resbuf* listOf(std::initializer_list<Item> items) {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const auto& i : items) {
        auto* rb = new resbuf;
        rb->restype = i.code;
        rb->resval.rstring = i.text;
        rb->resval.rreal = i.real;
        rb->resval.rint = static_cast<short>(i.integer);
        rb->resval.rlong = static_cast<std::int32_t>(i.integer);
        rb->resval.rpoint = i.point;
        *tail = rb;
        tail = &rb->rbnext;
    }
    return head;
}

/// The list as "code value" lines, each value as its code's kind has it.
std::string shown(resbuf* list) {
    std::ostringstream s;
    for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        s << rb->restype << ' ';
        if (rb->restype == 1040)
            s << rb->resval.rreal;
        else if (rb->restype == 1070)
            s << rb->resval.rint;
        else if (rb->restype == 1071)
            s << rb->resval.rlong;
        else if (rb->restype == 1010)
            s << rb->resval.rpoint.x << ',' << rb->resval.rpoint.y << ',' << rb->resval.rpoint.z;
        else
            s << '[' << rb->resval.rstring << ']';
        s << '\n';
    }
    acutRelRb(list);
    return s.str();
}

Acad::ErrorStatus set(AcDbObject& o, std::initializer_list<Item> items) {
    resbuf* list = listOf(items);
    const Acad::ErrorStatus es = o.setXData(list);
    acutRelRb(list);
    return es;
}

}  // namespace

TEST(ExtendedData, EachApplicationsDataIsReplacedOnItsOwn) {
    ScriptedHost h("");
    host::Drawing& d = h.drawing();
    host::registerApp(d, "FIRST");
    host::registerApp(d, "SECOND");
    AcDbDictionary* root = nullptr;
    ASSERT_EQ(d.getNamedObjectsDictionary(root, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbXrecord;
    AcDbObjectId id;
    ASSERT_EQ(root->setAt("HOLDER", record, id), Acad::eOk);
    root->close();

    const std::string withNul("a\0b", 3);
    std::string longText;
    for (int i = 0; i < 100; ++i) longText += "管道";
    ASSERT_EQ(set(*record, {{1001, "FIRST"},
                            {1000, withNul},
                            {1040, "", 1.5},
                            {1070, "", 0, -7},
                            {1071, "", 0, 100000},
                            {1010, "", 0, 0, {1, -2, 3.25}}}),
              Acad::eOk);
    const std::string first =
        "1001 [FIRST]\n1000 [" + withNul + "]\n1040 1.5\n1070 -7\n1071 100000\n1010 1,-2,3.25\n";
    EXPECT_EQ(shown(record->xData()), first);

    ASSERT_EQ(set(*record, {{1001, "SECOND"}, {1000, longText}}), Acad::eOk);
    const std::string second = "1001 [SECOND]\n1000 [" + longText + "]\n";
    // Visited one at a time (one item reused, its text long, then short),
    // the items are the ones listed.
    const auto listed = record->xDataItems();
    std::size_t visited = 0;
    record->forEachXDataItem([&](const XrecordItem& x) {
        ASSERT_LT(visited, listed.size());
        const XrecordItem& want = listed[visited++];
        EXPECT_EQ(x.code, want.code);
        EXPECT_EQ(x.kind, want.kind);
        EXPECT_EQ(x.text, want.text);
        EXPECT_EQ(x.real, want.real);
        EXPECT_EQ(x.integer, want.integer);
        EXPECT_EQ(std::vector<double>({x.point.x, x.point.y, x.point.z}),
                  std::vector<double>({want.point.x, want.point.y, want.point.z}));
    });
    EXPECT_EQ(visited, 8u);
    // Walked in place, without copies: the same items.
    XDataView v;
    visited = 0;
    for (std::size_t at = 0; record->nextXDataItem(at, v); ++visited) {
        ASSERT_LT(visited, listed.size());
        const XrecordItem& want = listed[visited];
        EXPECT_EQ(v.code, want.code);
        EXPECT_EQ(v.kind, want.kind);
        EXPECT_EQ(v.text, want.text);
        if (v.kind == XrecordItem::kReal) {
            EXPECT_EQ(v.real, want.real);
        } else if (v.kind == XrecordItem::kInt) {
            EXPECT_EQ(v.integer, want.integer);
        } else if (v.kind == XrecordItem::kPoint) {
            EXPECT_EQ(std::vector<double>({v.point.x, v.point.y, v.point.z}),
                      std::vector<double>({want.point.x, want.point.y, want.point.z}));
        }
    }
    EXPECT_EQ(visited, 8u);
    EXPECT_EQ(shown(record->xData("first")), first);
    EXPECT_EQ(shown(record->xData("SECOND")), second);

    // Replacing one application's data leaves the other's as it was.
    ASSERT_EQ(set(*record, {{1001, "FIRST"}, {1000, "new"}}), Acad::eOk);
    EXPECT_EQ(shown(record->xData("FIRST")), "1001 [FIRST]\n1000 [new]\n");
    EXPECT_EQ(shown(record->xData("SECOND")), second);

    // A name alone removes that application's data; an unregistered one is
    // refused and changes nothing.
    ASSERT_EQ(set(*record, {{1001, "SECOND"}}), Acad::eOk);
    EXPECT_EQ(record->xData("SECOND"), nullptr);
    EXPECT_EQ(set(*record, {{1001, "NOBODY"}, {1000, "x"}}), Acad::eInvalidInput);
    EXPECT_EQ(set(*record, {{1000, "no name first"}}), Acad::eInvalidInput);
    EXPECT_EQ(shown(record->xData()), "1001 [FIRST]\n1000 [new]\n");

    // An object's first data is checked as any other: unregistered names,
    // codes that are not extended data's and names without data.
    auto* fresh = new AcDbXrecord;
    AcDbObjectId freshId;
    ASSERT_EQ(d.getNamedObjectsDictionary(root, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(root->setAt("FRESH", fresh, freshId), Acad::eOk);
    root->close();
    EXPECT_EQ(set(*fresh, {{1001, "FIRST"}, {1000, "a"}, {1001, "NOBODY"}, {1000, "b"}}),
              Acad::eInvalidInput);
    EXPECT_EQ(set(*fresh, {{1001, "FIRST"}, {1000, "a"}, {8, "layer"}}), Acad::eInvalidInput);
    EXPECT_EQ(set(*fresh, {{1001, "FIRST"}, {1000, "a"}, {1001, "SECOND"}, {1072, "", 0, 1}}),
              Acad::eInvalidInput);
    EXPECT_EQ(fresh->xData(), nullptr);
    // A name alone drops nothing and keeps the others' data.
    ASSERT_EQ(set(*fresh, {{1001, "SECOND"}, {1001, "FIRST"}, {1070, "", 0, 3}}), Acad::eOk);
    EXPECT_EQ(shown(fresh->xData()), "1001 [FIRST]\n1070 3\n");
    fresh->close();

    // The items a file writer reads are the same.
    const auto items = record->xDataItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].kind, XrecordItem::kText);
    EXPECT_EQ(items[1].text, "new");
    record->close();
}
