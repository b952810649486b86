// The server's configuration document: any text a server may answer.
#include "connect/config_document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    const auto issuer = zelvani::connect::sign_in_issuer(document);
    // An issuer is text taken from the document; it cannot be longer.
    if (issuer && issuer->size() > document.size())
        std::abort();
    return 0;
}
