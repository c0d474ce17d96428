// The one AppContext of the process, all zero until start-up fills it.
#include "store/app_context.h"

AppContext appContext = {};
