#include "bridge/invoke_types.h"
#include "bridge/resolver.h"

namespace zelvani::bridge {

std::string dump_json(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

JsonText JsonText::from(const nlohmann::json& value)
{
    // A discarded value (what a failed non-throwing parse leaves) has no
    // JSON form; it must not reach a page as the text "<discarded>".
    if (value.is_discarded())
        return JsonText("null");
    return JsonText(dump_json(value));
}

bool Resolver::operator()(InvokeResponse response) const
{
    if (m_state->answered.exchange(true))
        return false;
    // The reply is released with the answer so what it captured (the web
    // engine's request, the page) is not kept alive by a finished call.
    Reply reply = std::move(m_state->reply);
    m_state->reply = nullptr;
    if (reply)
        reply(std::move(response));
    return true;
}

} // namespace zelvani::bridge
