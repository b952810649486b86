/*
 * Reduces three window queries that can fail to one yes or no, with a fallback for each.
 */
#include "windows/foreground.h"

namespace zelvani::windows {

bool user_is_looking(const WindowStateQueries& queries)
{
    if (!queries.focused().value_or(false))
        return false;
    if (queries.minimised().value_or(false))
        return false;
    return queries.visible().value_or(true);
}

} // namespace zelvani::windows
