// The drawing database of the host: layers, linetypes, blocks, entities,
// header variables and the named-object dictionary.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "acad/dbobj.h"
#include "acdrawing/chunked_list.h"
#include "acdrawing/indirect.h"
#include "acdrawing/name.h"
#include "acdrawing/name_index.h"

namespace host {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

constexpr int kColorByBlock = 0;
constexpr int kColorByLayer = 256;

struct LineGeom {
    Vec3 a, b;
};
/// Arc anticlockwise from startAngle to endAngle (radians).
struct ArcGeom {
    Vec3 centre;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
};
struct CircleGeom {
    Vec3 centre;
    double radius = 0.0;
};
struct PolyVertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
    double startWidth = 0.0;  // of the segment that starts here
    double endWidth = 0.0;
};
/// Light-weight polyline; donuts are closed two-vertex polylines with
/// bulge 1 and a constant width.
struct LwPolylineGeom {
    std::vector<PolyVertex> vertices;
    bool closed = false;
    double constantWidth = 0.0;
};
struct HatchLineEdge {
    Vec3 a, b;
};
/// Arc edge of a hatch boundary, angles in radians. The host makes every arc
/// edge as the anticlockwise sweep from startAngle to endAngle
/// (counterClockwise true); files may hold clockwise edges.
struct HatchArcEdge {
    Vec3 centre;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    bool counterClockwise = true;
};
using HatchEdge = std::variant<HatchLineEdge, HatchArcEdge>;
/// One line family of a hatch pattern as the file gives it (angle in
/// degrees, base point, offset, dashes).
struct HatchPatternLine {
    double angle = 0.0;
    double baseX = 0.0, baseY = 0.0;
    double offsetX = 0.0, offsetY = 0.0;
    std::vector<double> dashes;
};
struct HatchGeom {
    std::string pattern = "SOLID";
    bool solid = true;
    std::vector<std::vector<HatchEdge>> loops;
    double patternScale = 1.0;
    double patternAngle = 0.0;  // degrees, as the file has it
    std::vector<HatchPatternLine> patternLines{};
};
struct TextGeom {
    Vec3 position;
    double height = 2.5;
    double rotation = 0.0;  // radians
    std::string text;       // UTF-8
    /// Alignment: horizontal 0 left, 1 centre, 2 right, 3 aligned, 4 middle,
    /// 5 fit; vertical 0 baseline, 1 bottom, 2 middle, 3 top. Any but
    /// left/baseline places the text by alignPoint.
    int hAlign = 0;
    int vAlign = 0;
    Vec3 alignPoint{};
    /// Text style by name (empty: the standard style), width factor and
    /// oblique angle (degrees, as the file has it).
    std::string style{};
    double widthFactor = 1.0;
    double oblique = 0.0;
    /// How the letters are drawn (the file's group 71): kBackward mirrored
    /// along the baseline about the insertion point, kUpsideDown mirrored
    /// across it.
    int generation = 0;
    static constexpr int kBackward = 2, kUpsideDown = 4;
};
/// An attribute of a block reference (ATTRIB).
struct AttribGeom {
    std::string tag;
    TextGeom text;  // the value, where and how it stands
    int flags = 0;  // 1 invisible, 2 constant, 4 verify, 8 preset
    std::string layer = "0";
    int color = 256;
};
struct InsertGeom {
    std::string block;
    Vec3 position;
    double xScale = 1.0;
    double yScale = 1.0;
    double rotation = 0.0;  // radians
    std::vector<AttribGeom> attribs{};
    double zScale = 1.0;
    int columns = 1, rows = 1;  // an array of copies
    double columnSpacing = 0.0, rowSpacing = 0.0;
};

/// One group code of a file and its value (texts in UTF-8).
struct DxfPair {
    int code = 0;
    std::string value;
    friend bool operator==(const DxfPair&, const DxfPair&) = default;
};

/// An entity the host keeps as the group codes it came with: kinds it draws
/// but does not edit (MTEXT, ELLIPSE, SPLINE, POINT, SOLID, DIMENSION,
/// LEADER, ATTDEF) and kinds it does not know. The pairs are those after the
/// common ones the Entity holds (handle, owner, layer, colour, linetype,
/// true colour, lineweight, linetype scale), in file order; a kind made of
/// several objects holds the later ones behind their own code 0.
struct KeptGeom {
    std::string kind;
    std::vector<DxfPair> pairs{};
    /// The first value of a group code, or nullptr.
    const std::string* find(int code) const;
    double real(int code, double fallback = 0.0) const;
};

/// What an entity is. Lines, arcs, circles and polylines are held in place;
/// the large and rarer kinds behind one pointer each, so that an entity is
/// sized for a line, not for a text. Reach the kinds through geomIf, geomGet,
/// holds and visitGeom, which see through the indirection.
using Geometry = std::variant<LineGeom, ArcGeom, CircleGeom, LwPolylineGeom, Indirect<HatchGeom>,
                              Indirect<TextGeom>, Indirect<InsertGeom>, Indirect<KeptGeom>>;

namespace detail {
template <class T>
inline constexpr bool kHeldIndirectly =
    std::is_same_v<T, HatchGeom> || std::is_same_v<T, TextGeom> || std::is_same_v<T, InsertGeom> ||
    std::is_same_v<T, KeptGeom>;
/// How the geometry variant holds a T.
template <class T>
using Stored = std::conditional_t<kHeldIndirectly<T>, Indirect<T>, T>;
}  // namespace detail

/// The geometry as a T, or nullptr when it is another kind.
template <class T>
T* geomIf(Geometry& g) {
    auto* s = std::get_if<detail::Stored<T>>(&g);
    return s ? &unboxed(*s) : nullptr;
}
template <class T>
const T* geomIf(const Geometry& g) {
    const auto* s = std::get_if<detail::Stored<T>>(&g);
    return s ? &unboxed(*s) : nullptr;
}
/// The geometry as a T (throws std::bad_variant_access when it is not).
template <class T>
T& geomGet(Geometry& g) {
    return unboxed(std::get<detail::Stored<T>>(g));
}
template <class T>
const T& geomGet(const Geometry& g) {
    return unboxed(std::get<detail::Stored<T>>(g));
}
template <class T>
bool holds(const Geometry& g) {
    return std::holds_alternative<detail::Stored<T>>(g);
}
/// std::visit over the geometry, the visitor seeing each kind as itself.
template <class F, class G>
decltype(auto) visitGeom(F&& f, G&& g) {
    return std::visit([&](auto& v) -> decltype(auto) { return f(unboxed(v)); }, std::forward<G>(g));
}

/// What few entities have, held behind one pointer made when the first of
/// it is set: a linetype scale other than 1 and extended data (1001 and
/// after), kept as it came.
class EntityExtras {
public:
    EntityExtras() = default;
    EntityExtras(const EntityExtras& o)
        : held_(o.held_ ? std::make_unique<Held>(*o.held_) : nullptr) {}
    EntityExtras(EntityExtras&&) noexcept = default;
    EntityExtras& operator=(const EntityExtras& o) {
        if (this != &o) *this = EntityExtras(o);
        return *this;
    }
    EntityExtras& operator=(EntityExtras&&) noexcept = default;
    ~EntityExtras() = default;

    double linetypeScale() const { return held_ ? held_->linetypeScale : 1.0; }
    void setLinetypeScale(double scale) {
        if (held_ || scale != 1.0) held().linetypeScale = scale;
    }
    const std::vector<DxfPair>& xdata() const {
        static const std::vector<DxfPair> none;
        return held_ ? held_->xdata : none;
    }
    void addXdata(DxfPair p) { held().xdata.push_back(std::move(p)); }
    /// Bytes held apart from the entity.
    std::size_t heldBytes() const {
        return held_ ? sizeof(Held) + held_->xdata.capacity() * sizeof(DxfPair) : 0;
    }

private:
    struct Held {
        double linetypeScale = 1.0;
        std::vector<DxfPair> xdata;
    };
    Held& held() {
        if (!held_) held_ = std::make_unique<Held>();
        return *held_;
    }
    std::unique_ptr<Held> held_;
};

constexpr std::int32_t kNoTrueColor = -1;
constexpr int kLineweightByLayer = -1;

/// The names an entity starts with: layer 0, linetype BYLAYER.
const Name& layerZero();
const Name& byLayerName();

struct Entity {
    std::uint64_t handle = 0;
    Name layer = layerZero();
    Name linetype = byLayerName();
    std::int16_t color = kColorByLayer;            // ACI 1..255, 256 by layer, 0 by block
    std::int16_t lineweight = kLineweightByLayer;  // 1/100 mm, -1 by layer, -2 by block, -3 default
    std::int32_t trueColor = kNoTrueColor;         // 0xRRGGBB (group 420)
    Geometry geom;
    EntityExtras extras{};

    double linetypeScale() const { return extras.linetypeScale(); }
    void setLinetypeScale(double scale) { extras.setLinetypeScale(scale); }
    const std::vector<DxfPair>& xdata() const { return extras.xdata(); }
};
/// The drawing's entities, in chunks (see ChunkedList).
using EntityList = ChunkedList<Entity>;

/// DXF type name of an entity: "LINE", "ARC", ...
const char* entityTypeName(const Entity& e);
/// Whether every number of the geometry is finite (no file can hold the
/// others, and nothing can be drawn with them).
bool isFinite(const Geometry& g);

struct Layer {
    std::string name;
    int color = 7;  // negative: layer off
    std::string linetype = "CONTINUOUS";
    bool frozen = false;
    bool locked = false;
    bool plotted = true;
    std::int32_t trueColor = kNoTrueColor;
    int lineweight = -3;  // default
};

struct Linetype {
    std::string name;
    std::string description;
    /// Dash lengths: positive dash, negative gap, 0 dot.
    std::vector<double> pattern;
    double patternLength() const;
};

struct Block {
    std::string name;
    Vec3 base;
    std::vector<Entity> entities;
    int flags = 0;           // 1 anonymous, 2 has attribute definitions, ...
    std::string xrefPath{};  // of an external reference (flag 4)
};

/// Whether a block holds a paper-space layout (*Paper_Space, *Paper_Space0,
/// ...). The drawing's paper space is kept in such blocks, apart from the
/// model-space entities the host draws and edits: the one named
/// *Paper_Space is the active layout, written in the ENTITIES section.
bool isPaperSpaceBlock(const std::string& name);
/// Whether it is the active layout's block (*Paper_Space).
bool isActivePaperSpaceBlock(const std::string& name);

/// A table record the host does not model (a text style, a dimension
/// style, an application, a view, a UCS), kept as the group codes after its
/// handles: written back in its table.
struct KeptRecord {
    std::string table;  // "STYLE", "DIMSTYLE", ...
    std::string name;
    std::vector<DxfPair> pairs{};
};

/// An object of a file's OBJECTS section the host does not model (a
/// layout, plot settings, a multi-line style, ...), kept as the pairs after
/// its type, handle (5) included: written back under its own handle, with
/// the references to table records pointed at their new handles.
struct KeptObject {
    std::string kind;
    std::uint64_t handle = 0;
    /// A dictionary of the drawing's own (the named-object dictionary or
    /// one below it) that lists the object, and the name it is listed
    /// under; 0 when none of them does.
    std::uint64_t listedIn = 0;
    std::string listedAs{};
    std::vector<DxfPair> pairs{};
};

/// A table record of the file a handle named there: which table, which
/// record. References in kept data are written to the record saved under
/// that name.
struct FileRecord {
    std::string table;  // "LAYER", "BLOCK_RECORD", ...
    std::string name;
};

/// A header variable value.
using VarValue = std::variant<int, double, std::string, Vec3>;

/// The part of the drawing a view shows: its centre, its height and its
/// width as a multiple of the height, in drawing units.
struct View {
    Vec3 centre;
    double height = 1.0;
    double aspect = 1.5;
    friend bool operator==(const View&, const View&) = default;
};

class SpatialIndex;
struct UndoRecord;
struct UndoGroup;
struct EntitiesAppended;
struct EntitiesSwapped;
struct HeaderSwap;

/// One drawing. Names of layers, linetypes and blocks are compared without
/// regard to case.
class Drawing final : public AcDbDatabase {
public:
    Drawing();
    ~Drawing() override;
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

    /// A drawing as the host starts one: layer 0, the standard linetypes,
    /// current layer 0, colour by layer, an empty named-object dictionary.
    static std::unique_ptr<Drawing> createDefault();

    // Every change below passes through the transaction log (see "Undo");
    // the non-const references handed out by findLayer, addLayer, addBlock
    // and entities() are for readers building a drawing and bypass it.

    // Layers
    Layer* findLayer(const std::string& name);
    const Layer* findLayer(const std::string& name) const;
    Layer& addLayer(const std::string& name);  // existing or new
    /// Replaces the layer of the same name (or adds it).
    void setLayer(const Layer& layer);
    const std::vector<Layer>& layers() const { return layers_; }
    const std::string& currentLayer() const { return currentLayer_; }
    void setCurrentLayer(const std::string& name);
    /// Renames a layer, and every entity (in the drawing and its blocks) and
    /// the current layer with it. False when there is no layer `from` or
    /// another layer is called `to`.
    bool renameLayer(const std::string& from, const std::string& to);
    /// Takes the layer out of the table (whoever calls it has seen that
    /// nothing uses it); false when there is none of that name.
    bool removeLayer(const std::string& name);

    // Linetypes
    const Linetype* findLinetype(const std::string& name) const;
    void addLinetype(Linetype lt);
    const std::vector<Linetype>& linetypes() const { return linetypes_; }

    // Current colour (CECOLOR): ACI number, or kColorByLayer / kColorByBlock.
    int currentColor() const { return currentColor_; }
    void setCurrentColor(int aci);

    // Entities, in the order they were made.
    Entity& addEntity(Geometry geom);  // on the current layer in the current colour
    Entity& addEntityRaw(Entity e);    // as given (a handle is assigned when 0)
    const EntityList& entities() const { return entities_; }
    EntityList& entities();
    Entity* findEntity(std::uint64_t handle);
    const Entity* findEntity(std::uint64_t handle) const;
    /// Position of the entity in entities(), or npos.
    std::size_t entityIndex(std::uint64_t handle) const;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    /// Erases the entities with these handles (unknown ones are skipped);
    /// returns how many went.
    std::size_t eraseEntities(const std::vector<std::uint64_t>& handles);
    /// Replaces entities by new values of the same handles.
    void replaceEntities(std::vector<Entity> changed);
    void replaceEntity(Entity changed);
    /// True when an entity or an object has this handle.
    bool handleInUse(std::uint64_t handle) const;

    // Spatial queries over the entities (an index kept up to date with
    // every change, built when first asked for).
    /// Handles of the entities whose bounding boxes meet the box.
    std::vector<std::uint64_t> entitiesNear(double minX, double minY, double maxX,
                                            double maxY) const;
    /// Handles of the entities whose pictures may reach beyond their boxes
    /// (texts, inserts, kinds kept as group codes, wide polylines) or that
    /// have no box: a view of part of the drawing draws these as well as
    /// what entitiesNear finds there.
    std::vector<std::uint64_t> entitiesDrawnBeyondBoxes() const;
    /// Bounding box of all entities; false when there are none.
    bool extents(double& minX, double& minY, double& maxX, double& maxY) const;
    /// Starts building the spatial index on a thread of its own (a drawing
    /// just read): searches before it is done look through the entities'
    /// boxes by the cells of a coarse grid, so that none waits for it. The
    /// positions by handle are made at once as well.
    void prepareIndex() const;

    // Blocks
    Block* findBlock(const std::string& name);
    const Block* findBlock(const std::string& name) const;
    Block& addBlock(const std::string& name);
    /// Replaces the block of the same name (or adds it).
    void setBlock(Block block);
    const std::vector<Block>& blocks() const { return blocks_; }

    // Header variables saved with the drawing (DIMSCALE, ORTHOMODE, ...).
    std::optional<VarValue> headerVar(const std::string& name) const;
    void setHeaderVar(const std::string& name, VarValue value);
    const std::map<std::string, VarValue>& headerVars() const { return header_; }

    // The active view; none until a view is set or read from a file.
    const std::optional<View>& view() const { return view_; }
    void setView(std::optional<View> v);

    // ------------------------------------------------------------- Undo
    // Changes made while a command is open are recorded as reversible
    // records, grouped per outermost command. Changes made with no command
    // open (reading a file, building a drawing in a program) are not
    // undoable: they clear the log.
    /// Opens a command (nested calls count); the outermost close ends its
    /// undo step.
    void beginCommand(const std::string& name);
    void endCommand();
    bool commandOpen() const { return commandDepth_ > 0; }
    int commandDepth() const { return commandDepth_; }
    /// Undoes the last step; false when there is none.
    bool undoStep();
    /// Puts a mark at the end of the log (UNDO Mark).
    void undoMark();
    /// Undoes back to the last mark (which goes) or to the beginning; true
    /// when a mark stopped it.
    bool undoBack(int& steps);
    /// REDO: redoes what the last undo command undid. False when nothing
    /// is to be redone.
    bool redo();
    /// Ends an undo command: what it undid becomes one REDO.
    void beginUndoCommand();
    void endUndoCommand();
    std::size_t undoSteps() const;
    std::size_t redoSteps() const { return redo_.size(); }
    /// Most steps kept (UNDOLEVELS); the oldest go first.
    void setUndoLimit(std::size_t steps);
    std::size_t undoLimit() const { return undoLimit_; }
    /// Bytes the log holds (an estimate for measurements).
    std::size_t undoMemory() const;
    void clearUndo();

    std::uint64_t newHandle() { return nextHandle_++; }
    std::uint64_t nextHandle() const { return nextHandle_; }
    void reserveHandle(std::uint64_t h) {
        if (h >= nextHandle_) nextHandle_ = h + 1;
    }

    // Named objects
    Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& dict,
                                                AcDb::OpenMode mode) override;
    AcDbObject* objectAt(std::uint64_t handle) override;
    AcDbObjectId addObject(AcDbObject* object, const AcDbObjectId& owner) override;
    void eraseObject(std::uint64_t handle) override;
    std::uint64_t namedObjectsHandle() const { return namedObjects_; }
    /// Adds an object under a known handle (reading a file); takes ownership.
    AcDbObjectId addObjectWithHandle(std::unique_ptr<AcDbObject> object, std::uint64_t handle,
                                     std::uint64_t ownerHandle);
    void setNamedObjectsHandle(std::uint64_t handle) { namedObjects_ = handle; }
    /// Direct (unopened) access to a dictionary or xrecord for readers and
    /// writers of files.
    const std::map<std::uint64_t, std::unique_ptr<AcDbObject>>& objects() const { return objects_; }

    // Table records kept as they came from a file (text styles, dimension
    // styles, applications, ...), found by table and name through a hash
    // index, as layers are.
    const std::vector<KeptRecord>& keptRecords() const { return keptRecords_; }
    void addKeptRecord(KeptRecord r) { keptRecords_.push_back(std::move(r)); }
    /// The first record of the table named name (without regard to case),
    /// or nullptr.
    const KeptRecord* findKeptRecord(std::string_view table, std::string_view name) const;
    /// Replaces the record of the same table and name (or adds it): a
    /// change the undo log records (STYLE, DIMSTYLE Save); addKeptRecord is
    /// for readers building a drawing.
    void setKeptRecord(KeptRecord r);

    // Objects kept as they came from a file, the classes the file declared
    // (each CLASS as its pairs after the type), and the handles its table
    // records had.
    const std::vector<KeptObject>& keptObjects() const { return keptObjects_; }
    void addKeptObject(KeptObject o) { keptObjects_.push_back(std::move(o)); }
    const std::vector<std::vector<DxfPair>>& keptClasses() const { return keptClasses_; }
    void addKeptClass(std::vector<DxfPair> c) { keptClasses_.push_back(std::move(c)); }
    const std::unordered_map<std::uint64_t, FileRecord>& fileRecords() const {
        return fileRecords_;
    }
    void addFileRecord(std::uint64_t handle, FileRecord r) {
        fileRecords_.emplace(handle, std::move(r));
    }

    // Where the drawing lives on disk (DWGNAME and DWGPREFIX derive from it).
    const std::string& path() const { return path_; }
    void setPath(std::string p) { path_ = std::move(p); }

    // Whether the drawing changed since it was last saved, opened or made
    // (DBMOD). Whoever changes the drawing calls markModified(); a save
    // calls markSaved().
    void markModified() { ++changes_; }
    void markSaved() { savedChanges_ = changes_; }
    bool isModified() const { return changes_ != savedChanges_; }
    /// Whether the command under way has changed anything so far (every
    /// change inside a command is recorded for its undo step).
    bool commandChanged() const;
    /// Called when a module opens an object for writing: its state before
    /// the change is recorded.
    void objectOpenedForWrite(AcDbObject& object) override;
    bool hasEntity(std::uint64_t handle) const override { return entityIndex(handle) != npos; }

private:
    void record(UndoRecord r);
    bool recording();
    void indexAdd(const Entity& e);
    void indexRemove(const Entity& e);
    void removeAt(const std::vector<std::size_t>& sorted, std::vector<Entity>& into);
    void insertAt(const std::vector<std::size_t>& sorted, std::vector<Entity>& from);
    void apply(UndoGroup& g, bool forward);
    void applyRecord(UndoRecord& rec, bool forward);
    void toggleAppended(EntitiesAppended& r);
    void swapEntities(EntitiesSwapped& r);
    void swapHeader(HeaderSwap& r);
    void dropOldSteps();

    std::vector<Layer> layers_;
    std::vector<Linetype> linetypes_;
    std::vector<Block> blocks_;
    mutable NameIndex layerNames_, linetypeNames_, blockNames_;
    mutable TableNameIndex keptNames_;
    EntityList entities_;
    std::map<std::string, VarValue> header_;
    std::map<std::uint64_t, std::unique_ptr<AcDbObject>> objects_;
    std::string currentLayer_ = "0";
    /// The layer name entities were last made on, as a Name (numbering a
    /// spelling takes a lookup; a route makes its entities by the ten
    /// thousand on the same layer).
    std::string madeOnSpelling_;
    Name madeOn_;
    int currentColor_ = kColorByLayer;
    std::uint64_t namedObjects_ = 0;
    std::uint64_t nextHandle_ = 0x20;
    std::string path_;
    std::uint64_t changes_ = 0;
    std::uint64_t savedChanges_ = 0;
    std::vector<KeptRecord> keptRecords_;
    std::vector<KeptObject> keptObjects_;
    std::vector<std::vector<DxfPair>> keptClasses_;
    std::unordered_map<std::uint64_t, FileRecord> fileRecords_;
    std::optional<View> view_;

    // Undo log: finished steps, oldest first; the open step; and what the
    // undo commands undid, for REDO.
    std::deque<std::unique_ptr<UndoGroup>> done_;
    std::size_t steps_ = 0;  // groups in done_ that are not marks
    std::unique_ptr<UndoGroup> open_;
    std::vector<std::vector<std::unique_ptr<UndoGroup>>> redo_;
    std::vector<std::unique_ptr<UndoGroup>> undoing_;
    bool inUndoCommand_ = false;
    bool replaying_ = false;
    int commandDepth_ = 0;
    std::size_t undoLimit_ = 1000;

    mutable std::unique_ptr<SpatialIndex> index_;
    /// Where each entity is in the list, by handle. The handles a drawing
    /// hands out run from 1 up, so most are kept in a plain table indexed
    /// by the handle (a long route adds them by the hundred thousand, which
    /// a hash map would hold in a node each); a handle far beyond the
    /// others (a file may use any) goes to the map. Either may hold stale
    /// entries: a lookup checks the entity it finds.
    mutable std::vector<std::uint32_t> densePositions_;
    mutable std::unordered_map<std::uint64_t, std::size_t> positions_;
    mutable bool positionsValid_ = false;
    void notePosition(std::uint64_t handle, std::size_t i) const;
    /// Makes the table of positions anew when it was dropped.
    void notePositions() const;
};

/// Whether the drawing has an APPID record of this name, and adding one
/// (kept with the table records that came from files).
bool hasRegisteredApp(const Drawing& d, const std::string& name);
void registerApp(Drawing& d, const std::string& name);

/// The groups of the drawing's group dictionary (ACAD_GROUP), and the
/// dictionary itself (made when create is true and it is missing).
AcDbDictionary* groupDictionary(Drawing& d, bool create);
/// The first free name *A<n> of a dictionary, for an anonymous entry.
std::string freshAnonymousName(const AcDbDictionary& dict);
/// After COPY: every group with members among the originals gets a new
/// anonymous group of their copies, with the same description, flags and
/// extended data. copies pairs original handles with their copies.
void copyGroups(Drawing& d, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& copies);
/// The selection and every other member of the selectable groups that an
/// entity of it belongs to (after the selection, in group order): what an
/// edit that moves things takes, so that an item stays whole.
std::vector<std::uint64_t> withGroupMates(Drawing& d, const std::vector<std::uint64_t>& selection);
/// After an entity is cut into pieces (BREAK, TRIM): the pieces join every
/// group the entity belongs to.
void joinGroupsOf(Drawing& d, std::uint64_t original, const std::vector<std::uint64_t>& pieces);
/// Empties every group that one of these entities belongs to (EXPLODE takes
/// an item apart); returns how many.
std::size_t dissolveGroupsOf(Drawing& d, const std::vector<std::uint64_t>& handles);

std::string toUpperAscii(std::string s);
bool equalsNoCase(std::string_view a, std::string_view b);

/// Parses an ACI colour given as a number 1..255 or a name (red, yellow,
/// green, cyan, blue, magenta, white, bylayer, byblock). nullopt if neither.
std::optional<int> parseColor(const std::string& text);

}  // namespace host
