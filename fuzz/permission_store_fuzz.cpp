// The permission answers file, read at every start from the data folder,
// where anything may have put anything. Whatever it holds, reading it ends
// with answers or "damaged", never a crash; and answers it reads survive
// writing and reading again unchanged.
#include "permissions/permission_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zelvani::permissions;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto store = PermissionStore::parse(text);
    if (!store)
        return 0;
    const auto written = store->serialise();
    const auto again = PermissionStore::parse(written);
    require(again.has_value());
    require(again->serialise() == written);
    return 0;
}
