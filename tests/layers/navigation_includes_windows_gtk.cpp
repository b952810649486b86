// Navigation decides where a page may go; it must never reach the windows.
#include "windows/popup_windows_gtk.h"
