#include "acad/dbobj.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "acdrawing/drawing.h"
#include "acdrawing/file_text.h"

Acad::ErrorStatus AcDbObject::close() {
    if (id_.isNull()) {
        // Never joined a database: nobody else owns it.
        delete this;
        return Acad::eOk;
    }
    if (openCount_ > 0) --openCount_;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::assertWriteEnabled() const {
    if (!id_.isNull() && openMode_ != AcDb::kForWrite) return Acad::eNotOpenForWrite;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::openObject(AcDbObject& o, AcDb::OpenMode mode) {
    if (o.openCount_ > 0 && (mode == AcDb::kForWrite || o.openMode_ == AcDb::kForWrite))
        return o.openMode_ == AcDb::kForWrite ? Acad::eWasOpenForWrite : Acad::eWasOpenForRead;
    o.openMode_ = mode;
    ++o.openCount_;
    return Acad::eOk;
}

namespace {
/// Opens an object of the database (found or just added).
Acad::ErrorStatus openHeld(AcDbDatabase& db, AcDbObject& o, AcDb::OpenMode mode) {
    struct Opener : AcDbDatabase {
        static Acad::ErrorStatus open(AcDbObject& obj, AcDb::OpenMode m) {
            return openObject(obj, m);
        }
    };
    const Acad::ErrorStatus es = Opener::open(o, mode);
    if (es == Acad::eOk && mode == AcDb::kForWrite) db.objectOpenedForWrite(o);
    return es;
}
}  // namespace

Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode) {
    object = nullptr;
    if (id.isNull()) return Acad::eNullObjectId;
    AcDbObject* o = id.database()->objectAt(id.handle());
    if (!o) return Acad::eKeyNotFound;
    const Acad::ErrorStatus es = openHeld(*id.database(), *o, mode);
    if (es == Acad::eOk) object = o;
    return es;
}

bool AcDbDictionary::has(const char* name) const {
    return name && entries_.count(host::toUpperAscii(name)) > 0;
}

Acad::ErrorStatus AcDbDictionary::getAt(const char* name, AcDbObjectId& id) const {
    id = AcDbObjectId();
    if (!name) return Acad::eInvalidInput;
    auto it = entries_.find(host::toUpperAscii(name));
    if (it == entries_.end()) return Acad::eKeyNotFound;
    id = it->second.id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::getAt(const char* name, AcDbObject*& object,
                                        AcDb::OpenMode mode) const {
    object = nullptr;
    AcDbObjectId id;
    Acad::ErrorStatus es = getAt(name, id);
    if (es != Acad::eOk) return es;
    return acdbOpenObject(object, id, mode);
}

Acad::ErrorStatus AcDbDictionary::setAt(const char* name, AcDbObject* newObject, AcDbObjectId& id) {
    id = AcDbObjectId();
    if (!name || !*name || !newObject) return Acad::eInvalidInput;
    if (!host::fitsInFile(name)) return Acad::eStringTooLong;
    if (objectId().isNull()) return Acad::eNoDatabase;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (!newObject->objectId().isNull()) return Acad::eAlreadyInDb;
    AcDbDatabase* db = objectId().database();
    std::string given;
    decltype(entries_)::iterator slot;
    if (std::string_view(name) == "*") {
        // An anonymous entry: the first free *A<n> (already upper case),
        // counting on from the number of entries; found and taken at once,
        // as a long route adds them by the ten thousand.
        // Most often it goes right after the one taken before (*A10001
        // after *A10000), which the map then takes without a search.
        for (std::size_t n = entries_.size() + 1;; ++n) {
            char digits[24];
            const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
            given.assign("*A").append(digits, static_cast<std::size_t>(end - digits));
            const std::size_t before = entries_.size();
            const auto hint =
                lastAnonymous_ == entries_.end() ? entries_.end() : std::next(lastAnonymous_);
            const auto it = entries_.try_emplace(hint, given);
            if (entries_.size() != before) {
                slot = lastAnonymous_ = it;
                break;
            }
        }
    } else {
        given = name;
        const auto [it, fresh] = entries_.try_emplace(host::toUpperAscii(given));
        if (!fresh) db->eraseObject(it->second.id.handle());
        slot = it;
    }
    id = db->addObject(newObject, objectId());
    slot->second = Entry{std::move(given), id};
    // The caller still closes the new object; it is open for write now.
    openHeld(*db, *newObject, AcDb::kForWrite);
    return Acad::eOk;
}

std::unique_ptr<AcDbObject> AcDbDictionary::copyData() const {
    auto c = std::make_unique<AcDbDictionary>();
    c->entries_ = entries_;
    return c;
}

std::unique_ptr<AcDbObject> AcDbXrecord::copyData() const {
    auto c = std::make_unique<AcDbXrecord>();
    c->items_ = items_;
    return c;
}

std::vector<std::pair<std::string, AcDbObjectId>> AcDbDictionary::entries() const {
    std::vector<std::pair<std::string, AcDbObjectId>> out;
    out.reserve(entries_.size());
    for (const auto& [key, e] : entries_) out.emplace_back(e.name, e.id);
    return out;
}

namespace {

/// A new result-buffer list of items [begin, end).
resbuf* listOf(const std::vector<XrecordItem>& items, std::size_t begin, std::size_t end) {
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (std::size_t i = begin; i < end; ++i) {
        const XrecordItem& item = items[i];
        auto* rb = new resbuf;
        rb->restype = static_cast<short>(item.code);
        switch (item.kind) {
            case XrecordItem::kText:
                rb->resval.rstring = item.text;
                break;
            case XrecordItem::kReal:
                rb->resval.rreal = item.real;
                break;
            case XrecordItem::kInt:
                rb->resval.rlong = static_cast<std::int32_t>(item.integer);
                rb->resval.rint = static_cast<short>(item.integer);
                break;
            case XrecordItem::kPoint:
                rb->resval.rpoint = item.point;
                break;
        }
        *tail = rb;
        tail = &rb->rbnext;
    }
    return head;
}

}  // namespace

Acad::ErrorStatus AcDbXrecord::rbChain(resbuf** list) const {
    if (!list) return Acad::eInvalidInput;
    *list = listOf(items_, 0, items_.size());
    return Acad::eOk;
}

namespace {
// Kind of value a group code carries, by the ranges of the drawing file format.
XrecordItem::Kind kindOfCode(int code) {
    if (code >= 1000 && code <= 1071)  // extended data's codes, the most asked for
        return code < 1010   ? XrecordItem::kText
               : code < 1040 ? XrecordItem::kPoint
               : code < 1060 ? XrecordItem::kReal
                             : XrecordItem::kInt;
    if ((code >= 10 && code <= 39) || (code >= 1010 && code <= 1039)) return XrecordItem::kPoint;
    if ((code >= 40 && code <= 59) || (code >= 110 && code <= 149) ||
        (code >= 210 && code <= 239) || (code >= 460 && code <= 469) ||
        (code >= 1040 && code <= 1059))
        return XrecordItem::kReal;
    if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) ||
        (code >= 170 && code <= 175) || (code >= 270 && code <= 289) ||
        (code >= 370 && code <= 389) || (code >= 400 && code <= 409) ||
        (code >= 420 && code <= 459) || (code >= 1060 && code <= 1071) ||
        (code >= 280 && code <= 299))
        return XrecordItem::kInt;
    return XrecordItem::kText;
}

/// Whether every text of a list fits in a value of a drawing file.
bool textsFit(const resbuf* list) {
    for (const resbuf* rb = list; rb; rb = rb->rbnext)
        if (kindOfCode(rb->restype) == XrecordItem::kText && !host::fitsInFile(rb->resval.rstring))
            return false;
    return true;
}
}  // namespace

Acad::ErrorStatus AcDbXrecord::setFromRbChain(const resbuf& list) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (!textsFit(&list)) return Acad::eStringTooLong;
    std::vector<XrecordItem> items;
    for (const resbuf* rb = &list; rb; rb = rb->rbnext) {
        XrecordItem item;
        item.code = rb->restype;
        item.kind = kindOfCode(rb->restype);
        switch (item.kind) {
            case XrecordItem::kText:
                item.text = rb->resval.rstring;
                break;
            case XrecordItem::kReal:
                item.real = rb->resval.rreal;
                break;
            case XrecordItem::kInt:
                item.integer = rb->resval.rlong ? rb->resval.rlong : rb->resval.rint;
                break;
            case XrecordItem::kPoint:
                item.point = rb->resval.rpoint;
                break;
        }
        items.push_back(std::move(item));
    }
    items_ = std::move(items);
    return Acad::eOk;
}

// ------------------------------------------------------------ extended data

namespace {
// The application a run of extended data items belongs to: [begin, end) of
// each 1001 item and the items after it.
std::vector<std::pair<std::size_t, std::size_t>> appRuns(const std::vector<XrecordItem>& items) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].code != 1001) continue;
        if (!runs.empty()) runs.back().second = i;
        runs.emplace_back(i, items.size());
    }
    return runs;
}

// Packed extended data: each item its code (4 bytes), its kind (1), then
// its value: a text's length (4) and bytes, a real or integer (8), or a
// point's three coordinates (24), in the machine's own byte order.
template <class T>
void put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
template <class T>
T take(std::string_view& in) {
    T value{};
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return value;
}

std::string packItems(const std::vector<XrecordItem>& items) {
    std::size_t size = 0;
    for (const auto& item : items)
        size += 5 + (item.kind == XrecordItem::kText    ? 4 + item.text.size()
                     : item.kind == XrecordItem::kPoint ? 24
                                                        : 8);
    std::string out;
    out.reserve(size);
    for (const auto& item : items) {
        put(out, static_cast<std::int32_t>(item.code));
        put(out, static_cast<std::uint8_t>(item.kind));
        switch (item.kind) {
            case XrecordItem::kText:
                put(out, static_cast<std::uint32_t>(item.text.size()));
                out += item.text;
                break;
            case XrecordItem::kReal:
                put(out, item.real);
                break;
            case XrecordItem::kInt:
                put(out, item.integer);
                break;
            case XrecordItem::kPoint:
                put(out, item.point.x);
                put(out, item.point.y);
                put(out, item.point.z);
                break;
        }
    }
    return out;
}

/// Reads the next item of packed extended data into item, whatever it held
/// before (its text keeps its room).
/// The item at the front of in, taken off it; its text a view into in
/// (the fields of other kinds are left as they were).
[[gnu::always_inline]] inline void readView(std::string_view& in, XDataView& v) {
    v.text = {};
    v.code = take<std::int32_t>(in);
    v.kind = static_cast<XrecordItem::Kind>(take<std::uint8_t>(in));
    switch (v.kind) {
        case XrecordItem::kText: {
            const auto length = take<std::uint32_t>(in);
            v.text = in.substr(0, length);
            in.remove_prefix(length);
            break;
        }
        case XrecordItem::kReal:
            v.real = take<double>(in);
            break;
        case XrecordItem::kInt:
            v.integer = take<std::int64_t>(in);
            break;
        case XrecordItem::kPoint:
            v.point.x = take<double>(in);
            v.point.y = take<double>(in);
            v.point.z = take<double>(in);
            break;
    }
}

void readItem(std::string_view& in, XrecordItem& item) {
    XDataView v;
    readView(in, v);
    item.code = v.code;
    item.kind = v.kind;
    item.text.assign(v.text);
    item.real = v.kind == XrecordItem::kReal ? v.real : 0.0;
    item.integer = v.kind == XrecordItem::kInt ? v.integer : 0;
    item.point = v.kind == XrecordItem::kPoint ? v.point : ads_point{};
}

std::vector<XrecordItem> unpackItems(std::string_view in) {
    std::size_t count = 0;
    for (std::string_view rest = in; !rest.empty(); ++count) {
        rest.remove_prefix(4);
        switch (static_cast<XrecordItem::Kind>(take<std::uint8_t>(rest))) {
            case XrecordItem::kText:
                rest.remove_prefix(take<std::uint32_t>(rest));
                break;
            case XrecordItem::kReal:
            case XrecordItem::kInt:
                rest.remove_prefix(8);
                break;
            case XrecordItem::kPoint:
                rest.remove_prefix(24);
                break;
        }
    }
    std::vector<XrecordItem> items;
    items.reserve(count);
    while (!in.empty()) readItem(in, items.emplace_back());
    return items;
}

XrecordItem itemOf(const resbuf& rb) {
    XrecordItem item;
    item.code = rb.restype;
    item.kind = kindOfCode(rb.restype);
    switch (item.kind) {
        case XrecordItem::kText:
            item.text = rb.resval.rstring;
            break;
        case XrecordItem::kReal:
            item.real = rb.resval.rreal;
            break;
        case XrecordItem::kInt:
            item.integer = rb.resval.rlong ? rb.resval.rlong : rb.resval.rint;
            break;
        case XrecordItem::kPoint:
            item.point = rb.resval.rpoint;
            break;
    }
    return item;
}

}  // namespace

namespace {
/// The items of a list packed as packItems packs them (codes checked by
/// the caller); finite says whether every number in them is.
std::string packList(const resbuf* list, bool& finite) {
    std::size_t size = 0;
    for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        const auto kind = kindOfCode(rb->restype);
        size += 5 + (kind == XrecordItem::kText    ? 4 + rb->resval.rstring.size()
                     : kind == XrecordItem::kPoint ? 24
                                                   : 8);
    }
    std::string out(size, '\0');
    char* at = out.data();
    const auto copy = [&at](const auto& value) {
        std::memcpy(at, &value, sizeof value);
        at += sizeof value;
    };
    for (const resbuf* rb = list; rb; rb = rb->rbnext) {
        const auto kind = kindOfCode(rb->restype);
        copy(static_cast<std::int32_t>(rb->restype));
        copy(static_cast<std::uint8_t>(kind));
        switch (kind) {
            case XrecordItem::kText: {
                const std::string& text = rb->resval.rstring;
                copy(static_cast<std::uint32_t>(text.size()));
                std::memcpy(at, text.data(), text.size());
                at += text.size();
                break;
            }
            case XrecordItem::kReal:
                finite = finite && std::isfinite(rb->resval.rreal);
                copy(rb->resval.rreal);
                break;
            case XrecordItem::kInt:
                copy(static_cast<std::int64_t>(rb->resval.rlong ? rb->resval.rlong
                                                                : rb->resval.rint));
                break;
            case XrecordItem::kPoint:
                finite = finite && std::isfinite(rb->resval.rpoint.x) &&
                         std::isfinite(rb->resval.rpoint.y) && std::isfinite(rb->resval.rpoint.z);
                copy(rb->resval.rpoint.x);
                copy(rb->resval.rpoint.y);
                copy(rb->resval.rpoint.z);
                break;
        }
    }
    return out;
}
}  // namespace

Acad::ErrorStatus AcDbObject::setXData(const resbuf* xdata) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (!xdata || xdata->restype != 1001 || xdata->resval.rstring.empty())
        return Acad::eInvalidInput;
    if (!textsFit(xdata)) return Acad::eStringTooLong;
    const auto* db = objectId().database();
    const auto* drawing = dynamic_cast<const host::Drawing*>(db);
    if (xdata_.empty()) {
        // Nothing kept: the list as it is, when each application it names
        // is registered and has data (an object's first data, a material
        // list's tens of thousands of groups).
        bool plain = true;
        for (const resbuf* rb = xdata; rb && plain; rb = rb->rbnext) {
            if (rb->restype < 1000 || rb->restype > 1071) return Acad::eInvalidInput;
            if (rb->restype != 1001) continue;
            if (drawing && !host::hasRegisteredApp(*drawing, rb->resval.rstring))
                return Acad::eInvalidInput;
            plain = rb->rbnext && rb->rbnext->restype != 1001;
        }
        if (plain) {
            xdataFinite_ = true;  // and so is the empty data it replaces
            xdata_ = packList(xdata, xdataFinite_);
            return Acad::eOk;
        }
    }
    std::vector<XrecordItem> incoming;
    std::size_t count = 0;
    for (const resbuf* rb = xdata; rb; rb = rb->rbnext) ++count;
    incoming.reserve(count);
    for (const resbuf* rb = xdata; rb; rb = rb->rbnext) {
        if (rb->restype < 1000 || rb->restype > 1071) return Acad::eInvalidInput;
        incoming.push_back(itemOf(*rb));
    }
    // Every application named must be registered in the drawing.
    for (const auto& item : incoming)
        if (item.code == 1001 && drawing && !host::hasRegisteredApp(*drawing, item.text))
            return Acad::eInvalidInput;
    const auto everyAppHasData = [&] {
        for (std::size_t i = 0; i < incoming.size(); ++i)
            if (incoming[i].code == 1001 &&
                (i + 1 == incoming.size() || incoming[i + 1].code == 1001))
                return false;
        return true;
    };
    if (xdata_.empty() && everyAppHasData()) {
        setPackedXData(packItems(incoming));  // nothing kept, nothing dropped
        return Acad::eOk;
    }
    const auto incomingRuns = appRuns(incoming);
    const std::vector<XrecordItem> had = unpackItems(xdata_);
    std::vector<XrecordItem> kept;
    kept.reserve(had.size() + incoming.size());
    const auto named = [&](const std::string& app) {
        for (const auto& item : incoming)
            if (item.code == 1001 && host::equalsNoCase(item.text, app)) return true;
        return false;
    };
    for (const auto& [b, e] : appRuns(had))
        if (!named(had[b].text))
            kept.insert(kept.end(), had.begin() + static_cast<long>(b),
                        had.begin() + static_cast<long>(e));
    for (const auto& [b, e] : incomingRuns)
        if (e - b > 1)
            kept.insert(kept.end(), incoming.begin() + static_cast<long>(b),
                        incoming.begin() + static_cast<long>(e));
    setPackedXData(packItems(kept));
    return Acad::eOk;
}

resbuf* AcDbObject::xData(const char* appName) const {
    const std::vector<XrecordItem> items = unpackItems(xdata_);
    if (!appName) return listOf(items, 0, items.size());
    for (const auto& [b, e] : appRuns(items))
        if (host::equalsNoCase(items[b].text, appName)) return listOf(items, b, e);
    return nullptr;
}

std::vector<XrecordItem> AcDbObject::xDataItems() const { return unpackItems(xdata_); }

void AcDbObject::forEachXDataItem(const std::function<void(const XrecordItem&)>& f) const {
    XrecordItem item;  // one for all: its text keeps its room
    for (std::string_view in = xdata_; !in.empty();) {
        readItem(in, item);
        f(item);
    }
}

bool AcDbObject::nextXDataItem(std::size_t& at, XDataView& v) const {
    if (at >= xdata_.size()) return false;
    std::string_view in = std::string_view(xdata_).substr(at);
    readView(in, v);
    at = xdata_.size() - in.size();
    return true;
}

void AcDbObject::setXDataItems(const std::vector<XrecordItem>& items) {
    setPackedXData(packItems(items));
}

void AcDbObject::setPackedXData(std::string packed) {
    xdata_ = std::move(packed);
    xdataFinite_ = true;
    XDataView v;
    for (std::size_t at = 0; nextXDataItem(at, v);)
        if ((v.kind == XrecordItem::kReal && !std::isfinite(v.real)) ||
            (v.kind == XrecordItem::kPoint &&
             !(std::isfinite(v.point.x) && std::isfinite(v.point.y) && std::isfinite(v.point.z))))
            xdataFinite_ = false;
}

// ------------------------------------------------------------------ groups

AcDbGroup::AcDbGroup(const char* description, bool selectable)
    : description_(description ? description : ""), selectable_(selectable) {}

std::unique_ptr<AcDbObject> AcDbGroup::copyData() const {
    auto c = std::make_unique<AcDbGroup>(description_.c_str(), selectable_);
    c->anonymous_ = anonymous_;
    c->members_ = members_;
    return c;
}

Acad::ErrorStatus AcDbGroup::setDescription(const char* text) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (text && !host::fitsInFile(text)) return Acad::eStringTooLong;
    description_ = text ? text : "";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::setSelectable(bool selectable) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    selectable_ = selectable;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::setAnonymous() {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    anonymous_ = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::append(const AcDbObjectId& entity) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
    if (entity.isNull()) return Acad::eNullObjectId;
    if (!entity.database()->hasEntity(entity.handle())) return Acad::eKeyNotFound;
    for (const auto& m : members_)
        if (m == entity) return Acad::eOk;
    if (members_.empty()) members_.reserve(4);  // most groups are a piece or two
    members_.push_back(entity);
    return Acad::eOk;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name& entity) {
    id = AcDbObjectId();
    auto* drawing = reinterpret_cast<host::Drawing*>(static_cast<std::uintptr_t>(entity.drawing));
    if (!drawing || entity.handle == 0) return Acad::eInvalidInput;
    id = AcDbObjectId(drawing, entity.handle);
    return Acad::eOk;
}

Acad::ErrorStatus acdbGetAdsName(ads_name& entity, const AcDbObjectId& id) {
    entity = ads_name{};
    if (id.isNull()) return Acad::eNullObjectId;
    if (!id.database()->hasEntity(id.handle())) return Acad::eKeyNotFound;
    entity.handle = id.handle();
    auto* drawing = dynamic_cast<host::Drawing*>(id.database());
    if (!drawing) return Acad::eNotApplicable;
    entity.drawing = reinterpret_cast<std::uintptr_t>(drawing);
    return Acad::eOk;
}
