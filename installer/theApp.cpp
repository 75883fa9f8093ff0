// The one program object of setup.exe.
#include "Teshin.h"

CTeshinApp theApp;
