// Leaders and their notes: the path a leader takes (straight through its
// vertices, or a curve through them), and the link from a LEADER to the
// MTEXT, TOLERANCE or INSERT it annotates (group 340, with its kind in 73),
// kept right when notes are copied.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "acdrawing/drawing.h"

namespace host {

/// What a LEADER annotates (group 73).
enum class LeaderNote : int { Mtext = 0, Tolerance = 1, Insert = 2, None = 3 };

/// A LEADER's vertices (10/20/30), in order.
std::vector<Vec3> leaderVertices(const KeptGeom& leader);

/// Whether the leader is drawn as a curve (path type 72 = 1).
bool leaderIsSpline(const KeptGeom& leader);

/// Points along what a leader draws: its vertices when straight; a spline
/// through them sampled `perSpan` times between two vertices (a cubic
/// through every vertex, parametrised by chord length, leaving the first
/// vertex along the first leg and reaching the last along the last leg).
std::vector<Vec3> leaderPath(const KeptGeom& leader, int perSpan);
/// The same curve through given points.
std::vector<Vec3> splineThrough(const std::vector<Vec3>& pts, int perSpan);

/// The handle of the entity a LEADER annotates (340), or 0.
std::uint64_t leaderNoteHandle(const KeptGeom& leader);

/// Links the leader to the entity `note` of kind `kind` (0 and None: no
/// link), putting 73 and 340 where the DXF has them.
void setLeaderNote(KeptGeom& leader, std::uint64_t note, LeaderNote kind);

/// After COPY and MIRROR: a copied leader whose note was copied with it
/// points to the note's copy; one copied without its note points nowhere.
/// copies pairs original handles with their copies.
void linkCopiedLeaders(Drawing& d,
                       const std::vector<std::pair<std::uint64_t, std::uint64_t>>& copies);

}  // namespace host
