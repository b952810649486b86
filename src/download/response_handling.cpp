/*
 * Picks download or display for a response; an attachment is saved even when the engine could show
 * it.
 */
#include "download/response_handling.h"

namespace zelvani::download {

ResponseHandling handle_response(bool engine_can_show, bool attachment)
{
    if (attachment || !engine_can_show)
        return ResponseHandling::Download;
    return ResponseHandling::Show;
}

} // namespace zelvani::download
