// Notification text cutting. A page's texts arrive as valid UTF-8 (its JSON
// reader yields nothing else); what reaches the desktop must be valid UTF-8,
// a prefix of the text, and within the title and body limits. Raw bytes,
// should they come anyway, are still cut to a prefix within the limit.
#include "notification/notify_request.h"
#include "notification/truncate.h"
#include "support/text.h"

#include <fuzzer/FuzzedDataProvider.h>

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

std::size_t characters(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += support::utf8_sequence_length(text, at))
        ++count;
    return count;
}

void check_cut(std::string_view text, std::string_view cut, std::size_t limit)
{
    require(text.starts_with(cut));
    const std::size_t kept = characters(cut);
    require(kept <= limit);
    // Cut only when too long, and then to exactly the limit.
    require(cut.size() == text.size() || kept == limit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string raw_title = input.ConsumeRandomLengthString(1024);
    const std::string raw_body = input.ConsumeRemainingBytesAsString();

    check_cut(raw_title, notification::first_scalar_values(raw_title, notification::notify_title_limit),
              notification::notify_title_limit);
    check_cut(raw_body, notification::first_scalar_values(raw_body, notification::notify_body_limit),
              notification::notify_body_limit);

    const std::string title = support::utf8_lossy(raw_title);
    const std::string body = support::utf8_lossy(raw_body);
    const auto record = notification::notify_request_record({}, title, body);
    require(record.title && record.body);
    require(support::is_valid_utf8(*record.title) && support::is_valid_utf8(*record.body));
    check_cut(title, *record.title, notification::notify_title_limit);
    check_cut(body, *record.body, notification::notify_body_limit);
    return 0;
}
