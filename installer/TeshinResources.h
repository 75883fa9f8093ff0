// Dialog templates, strings and the icon of Teshin.
#pragma once

#include "acad/mfc.h"

/// The installer's own instance handle, under which its resources are kept.
HINSTANCE TeshinInstance();
const ModuleResources& TeshinResources();
