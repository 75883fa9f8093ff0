// Drawings on disk: DXF release 2000 (AC1015).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "acdrawing/drawing.h"

namespace host {

/// A file could not be read or written; what() names the file and, for a
/// malformed file, the line.
class DxfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What reading a file found beside the drawing: damaged parts that were
/// skipped, and kinds kept without being understood.
struct DxfReadNotes {
    /// Each skipped part: "file:line: what was wrong; what was skipped".
    std::vector<std::string> problems;
    std::size_t skippedEntities = 0;
    /// "kept unchanged: 3 IMAGE, 1 WIPEOUT", or empty.
    std::string keptUnchanged;
    /// The lines to show the user on opening (none for a clean file).
    std::vector<std::string> messages() const;
};

/// Reads a DXF file. Texts are converted from the file's code page (GBK for
/// ANSI_936) to UTF-8. Throws DxfError.
std::unique_ptr<Drawing> readDxf(const std::string& path);
/// As above; damaged parts of the file are skipped and listed in notes. The
/// file is refused (DxfError naming the first problem) only when nothing in
/// it could be read.
std::unique_ptr<Drawing> readDxf(const std::string& path, DxfReadNotes* notes);

/// Reads a DXF file held in memory; messages name the file as
/// nameForMessages. Throws DxfError.
std::unique_ptr<Drawing> readDxfText(const std::string& bytes, const std::string& nameForMessages);
std::unique_ptr<Drawing> readDxfText(const std::string& bytes, const std::string& nameForMessages,
                                     DxfReadNotes* notes);

/// What a save could not store.
struct DxfSaveResult {
    /// Handles of entities left out because a number in them is not
    /// finite, or an insert names no block: no file can hold them, and one
    /// of them must not cost the whole drawing.
    std::vector<std::uint64_t> leftOut;
    /// Handles of named objects (xrecords, groups) left out for the same
    /// reason, and header variables whose value is not finite.
    std::vector<std::uint64_t> leftOutObjects;
    std::vector<std::string> leftOutVariables;
};

/// Writes a DXF file of release 2000 with $DWGCODEPAGE ANSI_936 (texts as
/// GBK). Writes a temporary file beside path (beside the target when path
/// is a symbolic link) and renames it over, so the previous file survives
/// any failure. A folder or a read-only file is refused. Throws DxfError.
DxfSaveResult writeDxf(const Drawing& drawing, const std::string& path);

/// How a save goes about it; the file is the same byte for byte whatever
/// these say.
struct DxfWriteOptions {
    /// Threads that format the long runs of entities and groups, this one
    /// among them (0: as many as the machine has, up to four; 1: this one
    /// alone).
    unsigned threads = 0;
    /// Entities or groups in each piece a thread formats (0: the usual).
    std::size_t piece = 0;
    /// A file the host keeps for the user alone (an automatic save, a
    /// recovery file): ReplaceMode::Private.
    bool privateFile = false;
};
DxfSaveResult writeDxf(const Drawing& drawing, const std::string& path,
                       const DxfWriteOptions& options);

}  // namespace host
