// The content and file utilities' main-menu rows join this file as their windows are
// built. Linked whole, it also enters the subsystem's shared values in the one reset.
#include "utilities/UtilitiesShared.h"
