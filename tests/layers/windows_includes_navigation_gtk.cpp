// The windows may attach the navigation policy to their web views.
#include "navigation/navigation_gtk.h"
