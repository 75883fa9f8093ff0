// Compiled with the include path of the add-on or the installer: the SDK
// header is found, the host's own header must not be.
#include "acad/ads.h"
#include "achost/host.h"
