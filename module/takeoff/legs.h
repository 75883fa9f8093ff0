// Pipe legs the add-on drew, found again from one of their entities: the
// commands that work on a drawn pipe start from a pick on it.
#pragma once

#include <optional>
#include <vector>

#include "acad/ads.h"
#include "items.h"

namespace kelda {

/// A leg of pipe as its record and its entities tell it.
struct PipeLeg {
    ItemData item;                   // its record
    std::vector<ads_name> entities;  // its lines still drawn
    ads_point from, to;              // its centre line, in the direction of flow
};

/// The leg the entity is a line of; nullopt when it is no pipe the add-on
/// drew (another item, a line of no item, a damaged record). The centre
/// line comes from the record; a record made before pipe kept its centre
/// line gives the one drawn (the centre layer's line of a double line).
std::optional<PipeLeg> FindPipeLeg(const ads_name& entity);

}  // namespace kelda
