// Compiled with the include path of one platform library and the name of a
// header of a layer above it (HIGHER_HEADER): the header must not be found.
#define KELDA_STRINGIFY2(x) #x
#define KELDA_STRINGIFY(x) KELDA_STRINGIFY2(x)
#include KELDA_STRINGIFY(HIGHER_HEADER)
