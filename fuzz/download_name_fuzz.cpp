// The name a server or a page suggests for a download. Whatever arrives, the
// file is made in the Downloads folder itself: one component, no separator,
// no control character, not hidden, not "." or "..", valid UTF-8, within
// the length limit; and numbering it keeps all of that.
#include "download/file_name.h"
#include "support/text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace zelvani;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void check_name(std::string_view name)
{
    require(!name.empty());
    require(name.front() != '.' && name.front() != ' ');
    require(name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos);
    require(support::is_valid_utf8(name));
    for (std::size_t at = 0; at < name.size();) {
        const char32_t c = support::decode_utf8(name, at);
        require(c >= 0x20 && !(c >= 0x7f && c <= 0x9f));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view suggested(reinterpret_cast<const char*>(data), size);
    const std::string name = download::safe_file_name(suggested);
    check_name(name);
    require(name.size() <= download::max_name_bytes);
    require(download::safe_file_name(name) == name); // already safe stays as it is
    const std::string numbered = download::numbered_name(name, 9999);
    check_name(numbered);
    require(download::temporary_name(numbered, "0123abcd").size() <= 255);
    return 0;
}
