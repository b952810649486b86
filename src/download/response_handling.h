#pragma once

namespace zelvani::download {

// What becomes of a response the navigation policy lets into the web view.
enum class ResponseHandling {
    Show,     // the engine shows it in place of the page
    Download, // saved to the Downloads folder; the page stays as it is
};

// A response the server marks as an attachment is saved, and so is one the
// engine cannot show, which it would otherwise drop without a word.
ResponseHandling handle_response(bool engine_can_show, bool attachment);

} // namespace zelvani::download
