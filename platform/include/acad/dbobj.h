// Database objects modules may open: the named-object dictionary,
// dictionaries and xrecords.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "acad/ads.h"

namespace Acad {
enum ErrorStatus {
    eOk = 0,
    eNotApplicable = 3,
    eInvalidInput = 5,
    eKeyNotFound = 41,
    eDuplicateKey = 42,
    /// A text longer than a drawing file holds in one value (64 kB as
    /// written); nothing was changed.
    eStringTooLong = 60,
    eWasOpenForWrite = 80,
    eWasOpenForRead = 81,
    eNotOpenForWrite = 82,
    eNullObjectId = 86,
    eAlreadyInDb = 90,
    eNoDatabase = 100,
};
}

namespace AcDb {
enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };
}

class AcDbDatabase;

/// Identifies an object inside a database.
class AcDbObjectId {
public:
    AcDbObjectId() = default;
    AcDbObjectId(AcDbDatabase* db, std::uint64_t handle) : db_(db), handle_(handle) {}
    bool isNull() const { return db_ == nullptr || handle_ == 0; }
    std::uint64_t handle() const { return handle_; }
    AcDbDatabase* database() const { return db_; }
    friend bool operator==(const AcDbObjectId& a, const AcDbObjectId& b) {
        return a.db_ == b.db_ && a.handle_ == b.handle_;
    }

private:
    AcDbDatabase* db_ = nullptr;
    std::uint64_t handle_ = 0;
};

/// One item of an xrecord's data or of extended data: a group code and a text, real, integer or
/// point.
struct XrecordItem {
    int code = 1;
    enum Kind { kText, kReal, kInt, kPoint } kind = kText;
    std::string text;
    double real = 0.0;
    std::int64_t integer = 0;
    ads_point point;
};

/// An item of extended data as an object keeps it: its text a view into
/// the object's data (valid while the data is unchanged).
struct XDataView {
    int code = 1;
    XrecordItem::Kind kind = XrecordItem::kText;
    std::string_view text;
    double real = 0.0;
    std::int64_t integer = 0;
    ads_point point;
};

/// A database object. An object created with new belongs to the caller until
/// it is added to the database (a dictionary's setAt); from then on it is the
/// database's, and the caller only closes it. close() on an object that never
/// joined a database deletes it.
class AcDbObject {
public:
    virtual ~AcDbObject() = default;
    AcDbObject(const AcDbObject&) = delete;
    AcDbObject& operator=(const AcDbObject&) = delete;

    AcDbObjectId objectId() const { return id_; }
    AcDbObjectId ownerId() const { return owner_; }
    Acad::ErrorStatus close();
    bool isWriteEnabled() const { return openMode_ == AcDb::kForWrite; }
    bool isOpen() const { return openCount_ > 0; }
    virtual const char* className() const = 0;
    /// A closed copy of the object's data (not its id), for the database's
    /// record of changes; null for objects that cannot be copied.
    virtual std::unique_ptr<AcDbObject> copyData() const { return nullptr; }

    /// Extended data: for each application in the list (a 1001 item
    /// naming it, then its items), replaces that application's data; a
    /// 1001 item alone removes it. Data of other applications stays.
    /// The applications must be registered (acdbRegApp).
    Acad::ErrorStatus setXData(const resbuf* xdata);
    /// The extended data of one application (from its 1001 item), or of all
    /// when appName is null; null when there is none. Release with acutRelRb.
    resbuf* xData(const char* appName = nullptr) const;
    /// The extended data as kept, for readers and writers of files.
    std::vector<XrecordItem> xDataItems() const;
    /// Calls f with each item of the extended data in turn, without making
    /// a list of them (the item is only valid during the call).
    void forEachXDataItem(const std::function<void(const XrecordItem&)>& f) const;
    /// Reads the item at `at` (0 for the first) into v (its code, kind and
    /// the value of that kind) and moves `at` past it; false after the
    /// last. Nothing is copied: for writers of files, which walk the data
    /// of tens of thousands of objects.
    bool nextXDataItem(std::size_t& at, XDataView& v) const;
    void setXDataItems(const std::vector<XrecordItem>& items);
    /// Whether every number of the extended data is finite.
    bool xDataFinite() const { return xdataFinite_; }

protected:
    AcDbObject() = default;
    Acad::ErrorStatus assertWriteEnabled() const;

private:
    friend class AcDbDatabase;
    AcDbObjectId id_;
    AcDbObjectId owner_;
    int openCount_ = 0;
    AcDb::OpenMode openMode_ = AcDb::kForRead;
    /// The extended data packed item after item: a material list's group
    /// carries a few dozen bytes of it, which items of 80 bytes each would
    /// take ten times over.
    std::string xdata_;
    /// Whether every number in it is finite (a file can hold no other),
    /// found as it is set: writers ask it of tens of thousands of objects.
    bool xdataFinite_ = true;
    void setPackedXData(std::string packed);
};

/// A dictionary: names (compared without regard to case) to object ids.
class AcDbDictionary : public AcDbObject {
public:
    AcDbDictionary() = default;
    const char* className() const override { return "AcDbDictionary"; }
    std::unique_ptr<AcDbObject> copyData() const override;

    bool has(const char* name) const;
    Acad::ErrorStatus getAt(const char* name, AcDbObjectId& id) const;
    /// Opens the entry; the caller closes it.
    Acad::ErrorStatus getAt(const char* name, AcDbObject*& object, AcDb::OpenMode mode) const;
    /// Adds newObject (which the database then owns) under name, replacing
    /// and erasing an entry of the same name.
    Acad::ErrorStatus setAt(const char* name, AcDbObject* newObject, AcDbObjectId& id);
    /// Adds an entry for an object already in the database under its own
    /// handle (readers of drawing files), replacing an entry of that name.
    void setAtExisting(const std::string& name, const AcDbObjectId& id) {
        std::string key = name;
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        entries_[key] = Entry{name, id};
    }
    std::size_t numEntries() const { return entries_.size(); }
    /// Entries in name order: (name as given, id).
    std::vector<std::pair<std::string, AcDbObjectId>> entries() const;
    /// Calls f(name as given, id) for each entry in name order, without
    /// copying them.
    template <class F>
    void forEachEntry(F&& f) const {
        for (const auto& [key, e] : entries_) f(e.name, e.id);
    }

private:
    friend class AcDbDatabase;
    struct Entry {
        std::string name;
        AcDbObjectId id;
    };
    std::map<std::string, Entry> entries_;  // keyed by upper-case name
    /// The anonymous entry added last (entries are never taken out).
    std::map<std::string, Entry>::iterator lastAnonymous_ = entries_.end();
};

/// A record of group-coded data kept in a dictionary.
class AcDbXrecord : public AcDbObject {
public:
    AcDbXrecord() = default;
    const char* className() const override { return "AcDbXrecord"; }
    std::unique_ptr<AcDbObject> copyData() const override;

    /// The data as a host data list; the caller releases it with acutRelRb.
    Acad::ErrorStatus rbChain(resbuf** list) const;
    /// Replaces the data by a copy of the list.
    Acad::ErrorStatus setFromRbChain(const resbuf& list);

    const std::vector<XrecordItem>& items() const { return items_; }
    void setItems(std::vector<XrecordItem> items) { items_ = std::move(items); }

private:
    std::vector<XrecordItem> items_;
};

/// A named set of entities (the drawing's group dictionary, ACAD_GROUP,
/// holds the groups). An anonymous group added with the name "*" gets a
/// fresh name *A1, *A2 ...
class AcDbGroup : public AcDbObject {
public:
    explicit AcDbGroup(const char* description = nullptr, bool selectable = true);
    const char* className() const override { return "AcDbGroup"; }
    std::unique_ptr<AcDbObject> copyData() const override;

    const char* description() const { return description_.c_str(); }
    Acad::ErrorStatus setDescription(const char* text);
    bool isSelectable() const { return selectable_; }
    Acad::ErrorStatus setSelectable(bool selectable);
    bool isAnonymous() const { return anonymous_; }
    Acad::ErrorStatus setAnonymous();
    /// Adds an entity (once).
    Acad::ErrorStatus append(const AcDbObjectId& entity);
    std::size_t numEntities() const { return members_.size(); }
    /// The entities in the order they were added, erased ones too.
    const std::vector<AcDbObjectId>& allEntityIds() const { return members_; }
    /// For readers of files: the members and flags as stored.
    void setMembers(std::vector<AcDbObjectId> ids) { members_ = std::move(ids); }
    void setFlags(bool anonymous, bool selectable) {
        anonymous_ = anonymous;
        selectable_ = selectable;
    }

private:
    std::string description_;
    bool selectable_ = true;
    bool anonymous_ = false;
    std::vector<AcDbObjectId> members_;
};

/// The id of the entity an ads_name names, and back. An erased entity has
/// no ads_name (eKeyNotFound).
Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name& entity);
Acad::ErrorStatus acdbGetAdsName(ads_name& entity, const AcDbObjectId& id);

/// Opens a database object by id; the caller closes it.
Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode);

/// What modules see of a drawing database.
class AcDbDatabase {
public:
    virtual ~AcDbDatabase() = default;
    /// Opens the root dictionary of named objects; the caller closes it.
    virtual Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& dict,
                                                        AcDb::OpenMode mode) = 0;

    // Object table, used by the dictionary and open operations.
    virtual AcDbObject* objectAt(std::uint64_t handle) = 0;
    virtual AcDbObjectId addObject(AcDbObject* object, const AcDbObjectId& owner) = 0;
    virtual void eraseObject(std::uint64_t handle) = 0;
    /// Told before an object opened for write may change.
    virtual void objectOpenedForWrite(AcDbObject&) {}
    /// Whether an entity with this handle is in the drawing (not erased).
    virtual bool hasEntity(std::uint64_t) const { return false; }

protected:
    static void setIds(AcDbObject& o, const AcDbObjectId& id, const AcDbObjectId& owner) {
        o.id_ = id;
        o.owner_ = owner;
    }
    static Acad::ErrorStatus openObject(AcDbObject& o, AcDb::OpenMode mode);
    /// The ids and extended data of an object, for copies of its data.
    static void copyIds(AcDbObject& to, const AcDbObject& from) {
        to.id_ = from.id_;
        to.owner_ = from.owner_;
        to.xdata_ = from.xdata_;
        to.xdataFinite_ = from.xdataFinite_;
    }
};

class AcDbHostApplicationServices {
public:
    virtual ~AcDbHostApplicationServices() = default;
    virtual AcDbDatabase* workingDatabase() = 0;
};
AcDbHostApplicationServices* acdbHostApplicationServices();
