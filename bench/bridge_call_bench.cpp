// The shell's own part of one page call, without the engine: a scheme
// request as the glue hands it over (the headers the engine sends), parsed,
// checked and dispatched to a command that answers at once, and the answer
// made. The page-call benchmark (calls_bench.py) measures the whole call in
// the real program; this one shows which part of the pure core costs what.
#include "bridge/bridge.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace zelvani;

std::string key_of(const bridge::Bridge& bridge)
{
    const auto scripts = bridge.injection_scripts("main", "main");
    const std::string& transport = (*scripts)[2];
    const std::string marker = "const invokeKey = JSON.parse('\"";
    const std::size_t begin = transport.find(marker) + marker.size();
    return transport.substr(begin, 20);
}

// What the engine hands over for `invoke("enable_notifications", {})` from
// a web app on a server.
bridge::SchemeRequest page_call(const std::string& key, std::string body)
{
    return { "POST",
             "ipc://localhost/enable_notifications",
             { { "Origin", "http://127.0.0.1:40123" },
               { "Referer", "http://127.0.0.1:40123/app/" },
               { "Accept", "*/*" },
               { "User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)" },
               { "content-type", "application/json" },
               { "zelvani-callback", "3141592653" },
               { "zelvani-error", "2718281828" },
               { "zelvani-invoke-key", key } },
             std::move(body) };
}

std::unique_ptr<bridge::Bridge> bridge_answering_true()
{
    auto made = bridge::Bridge::create({
        .authority = [](std::string_view, std::string_view, std::string_view,
                        const config::CallOrigin&) -> std::expected<void, std::string> { return {}; },
        .scripts = {},
    });
    auto bridge = std::move(*made);
    bridge->commands().add("enable_notifications", [](bridge::CommandCall call) { call.resolver.resolve(true); });
    return bridge;
}

void parse_page_call(benchmark::State& state)
{
    const auto bridge = bridge_answering_true();
    const std::string key = key_of(*bridge);
    for (auto _ : state) {
        auto outcome = bridge::parse_scheme_request(page_call(key, "{}"), bridge::WebViewPresence::Present);
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(parse_page_call);

void whole_page_call(benchmark::State& state)
{
    const auto bridge = bridge_answering_true();
    const std::string key = key_of(*bridge);
    const bridge::CallSite site { "main", "main" };
    for (auto _ : state) {
        bridge->handle_scheme_request(page_call(key, "{}"), bridge::WebViewPresence::Present, site,
                                      [](bridge::SchemeAnswer answer) { benchmark::DoNotOptimize(answer); });
    }
}
BENCHMARK(whole_page_call);

// Only the request's own making, to subtract from the two above.
void make_request(benchmark::State& state)
{
    const std::string key(20, 'k');
    for (auto _ : state) {
        auto request = page_call(key, "{}");
        benchmark::DoNotOptimize(request);
    }
}
BENCHMARK(make_request);

} // namespace

BENCHMARK_MAIN();
