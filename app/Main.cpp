// The program with the real adapter, through hidapi.
#include "app/MireloApp.h"

wxIMPLEMENT_APP(MireloApp);
