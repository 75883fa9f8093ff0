#include "acad/dbobj.h"

#include "host/drawing.h"

// An object with a null id must have come from new, because this call destroys it and the caller's
// pointer is dead afterwards. With an id, closing only takes back one opening.
Acad::ErrorStatus AcDbObject::close() {
    if (id_.isNull()) {
        // Never joined a database: nobody else owns it.
        delete this;
        return Acad::eOk;
    }
    if (openCount_ > 0) --openCount_;
    return Acad::eOk;
}

// An object without an id passes whatever its mode, so one just built can be filled before it
// joins a database.
Acad::ErrorStatus AcDbObject::assertWriteEnabled() const {
    if (!id_.isNull() && openMode_ != AcDb::kForWrite) return Acad::eNotOpenForWrite;
    return Acad::eOk;
}

// Allows many readers or one writer. With two readers the count is 2; a third makes it 3, but a
// writer gets eWasOpenForRead. The stored mode matters here only while the count is above zero, so
// an earlier, closed opening does not block a new one.
Acad::ErrorStatus AcDbDatabase::openObject(AcDbObject& o, AcDb::OpenMode mode) {
    if (o.openCount_ > 0 && (mode == AcDb::kForWrite || o.openMode_ == AcDb::kForWrite))
        return o.openMode_ == AcDb::kForWrite ? Acad::eWasOpenForWrite : Acad::eWasOpenForRead;
    o.openMode_ = mode;
    ++o.openCount_;
    return Acad::eOk;
}

// Leaves object null on every failure, so the caller cannot go on with a stale pointer. After eOk
// the caller owes one close().
Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode) {
    object = nullptr;
    if (id.isNull()) return Acad::eNullObjectId;
    AcDbObject* o = id.database()->objectAt(id.handle());
    if (!o) return Acad::eKeyNotFound;
    struct Opener : AcDbDatabase {
        static Acad::ErrorStatus open(AcDbObject& obj, AcDb::OpenMode m) {
            return openObject(obj, m);
        }
    };
    Acad::ErrorStatus es = Opener::open(*o, mode);
    // The database is told after the opening succeeds but before the pointer goes out, so the
    // state it copies is the one from before the caller's changes.
    if (es == Acad::eOk && mode == AcDb::kForWrite) id.database()->objectOpenedForWrite(*o);
    if (es == Acad::eOk) object = o;
    return es;
}

bool AcDbDictionary::has(const char* name) const {
    return name && entries_.count(host::toUpperAscii(name)) > 0;
}

// The id is cleared first, so a failed lookup gives a null id. Keys are stored in upper case,
// hence the folding before the search.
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
    if (objectId().isNull()) return Acad::eNoDatabase;
    if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
    if (!newObject->objectId().isNull()) return Acad::eAlreadyInDb;
    AcDbDatabase* db = objectId().database();
    const std::string key = host::toUpperAscii(name);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        db->eraseObject(it->second.id.handle());
        entries_.erase(it);
    }
    id = db->addObject(newObject, objectId());
    entries_[key] = Entry{name, id};
    // The caller still closes the new object; it is open for write now.
    AcDbObject* reopened = nullptr;
    acdbOpenObject(reopened, id, AcDb::kForWrite);
    return Acad::eOk;
}

// Copies the entries alone; they hold ids, so the filed objects are not duplicated. Whoever asks
// for the copy sets its own ids, as Drawing::objectOpenedForWrite does with copyIds.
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
    for (const auto& [key, e] : entries_) out.emplace_back(e.name, e.id);
    return out;
}

Acad::ErrorStatus AcDbXrecord::rbChain(resbuf** list) const {
    if (!list) return Acad::eInvalidInput;
    resbuf* head = nullptr;
    resbuf** tail = &head;
    for (const auto& item : items_) {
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
    *list = head;
    return Acad::eOk;
}

namespace {
// Kind of value a group code carries, by the ranges of the drawing file format.
XrecordItem::Kind kindOfCode(int code) {
    // Codes outside the ranges below fall through to text: 10 is a point, 40 a real, 70 an
    // integer, while 1, 1000 and 1001 are text.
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
}  // namespace

// Replaces the whole content. Items gather in a local vector that is moved in at the end, so the
// record keeps its old content until the new one is complete.
Acad::ErrorStatus AcDbXrecord::setFromRbChain(const resbuf& list) {
    if (Acad::ErrorStatus es = assertWriteEnabled(); es != Acad::eOk) return es;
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
                // The long field wins unless it is zero, so a list that fills only the short field
                // still gives its value.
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
