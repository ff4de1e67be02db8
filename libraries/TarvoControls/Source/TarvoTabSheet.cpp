#include "libraries/TarvoControls/Source/TarvoTabSheet.h"
