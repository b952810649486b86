#pragma once

#include "windows/window_registry.h"

#include <gtk/gtk.h>

namespace zelvani::windows {

// Window `main` asks for the user's attention (the toolkit's urgency hint,
// which the desktop's taskbar shows) when a notification goes out while
// they are not looking at it (unfocused, minimised or hidden), so a message
// that came while they were elsewhere leaves a trace. Nothing while they
// look, nor before the window exists. Main thread only.
void ask_for_attention_unless_looking(const WindowRegistry& registry);

// Ends `window`'s request for attention whenever it becomes the active
// window: the user has come back. Main thread only.
void end_attention_when_active(GtkWindow* window);

} // namespace zelvani::windows
