// Owners of what the host's SDK hands out: a data list, an opened object.
#pragma once

#include "acad/ads.h"
#include "acad/dbobj.h"

namespace kelda {

/// Releases a data list when it goes.
struct ListGuard {
    resbuf* list = nullptr;
    ~ListGuard() { acutRelRb(list); }
};

/// Closes an opened object when it goes.
template <class T>
struct Closer {
    T* object = nullptr;
    ~Closer() {
        if (object) object->close();
    }
};

}  // namespace kelda
