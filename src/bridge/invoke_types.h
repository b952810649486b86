#pragma once

#include "bridge/headers.h"
#include "url/url.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <variant>

namespace zelvani::bridge {

// Bytes that travel as they are: a request or result body that is not JSON.
struct RawBytes {
    std::string bytes;
    friend bool operator==(const RawBytes&, const RawBytes&) = default;
};

// A call's payload: a JSON value or raw bytes.
using InvokeBody = std::variant<nlohmann::json, RawBytes>;

// JSON text as the shell serialises it: compact, valid, UTF-8. Reply scripts
// paste this text into JavaScript, so it can only be made from a JSON value,
// never from arbitrary text that merely claims to be JSON.
class JsonText {
public:
    static JsonText from(const nlohmann::json& value);
    const std::string& text() const { return m_text; }

private:
    explicit JsonText(std::string text) : m_text(std::move(text)) {}
    std::string m_text;
};

// One call inside the shell, from either transport.
struct InvokeRequest {
    std::string command;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    url::Url origin;
    InvokeBody body;
    Headers headers;
    std::string invoke_key;
};

// What a command answers: a JSON result, a raw result, or an error value
// (framework refusals are JSON strings).
struct InvokeSuccessJson {
    JsonText json;
};
struct InvokeSuccessRaw {
    RawBytes raw;
};
struct InvokeError {
    nlohmann::json value;
};
using InvokeResponse = std::variant<InvokeSuccessJson, InvokeSuccessRaw, InvokeError>;

inline InvokeResponse success(const nlohmann::json& value)
{
    return InvokeSuccessJson { JsonText::from(value) };
}
inline InvokeResponse success_raw(std::string bytes)
{
    return InvokeSuccessRaw { RawBytes { std::move(bytes) } };
}
inline InvokeResponse failure(std::string text)
{
    return InvokeError { nlohmann::json(std::move(text)) };
}

// Serialises as the wire does: compact, invalid UTF-8 replaced rather than
// thrown about, since command results may carry bytes from anywhere.
std::string dump_json(const nlohmann::json& value);

} // namespace zelvani::bridge
