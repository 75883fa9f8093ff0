// A long run of a file's records formatted in pieces on helper threads and
// written in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace host::dxfw {

/// One piece of the file as formatted: its text and the handles of what it
/// left out.
struct Piece {
    std::string text;
    std::vector<std::uint64_t> leftOut, leftOutObjects;
};

/// What formats pieces on one thread: each thread has one of its own.
class PieceFormatter {
public:
    virtual ~PieceFormatter() = default;
    /// Formats items [begin, end) into piece, whose text and lists are empty.
    virtual void format(std::size_t begin, std::size_t end, Piece& piece) = 0;
};

/// Formats items [0, count) in pieces of per items, on up to helpers threads
/// beside this one and on this one, each with a formatter made for it by
/// makeFormatter (on that thread). emit is given the pieces in order, on
/// this thread, those ready together at once; a few pieces are formatted
/// ahead at most, so that their texts stay small beside the drawing. A piece
/// that fails fails the whole as it would have failed on one thread: the
/// pieces before it are emitted, then its exception is thrown here. A helper
/// that cannot be started or set up leaves its pieces to the others; the
/// helpers are joined however this ends.
void formatInPieces(std::size_t count, std::size_t per, unsigned helpers,
                    const std::function<std::unique_ptr<PieceFormatter>()>& makeFormatter,
                    const std::function<void(std::span<const Piece* const>)>& emit);

}  // namespace host::dxfw
