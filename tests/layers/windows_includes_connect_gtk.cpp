// What a window may show is decided by the allowed origins alone; the
// windows, their navigation and their questions never reach the server
// connection that writes that list.
#include "connect/connect.h"
