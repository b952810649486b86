// The windows are handed what they use; they never reach the application.
#include "app/application.h"
