/*
 * Turns the command line into an Options value for main, or into an error text that main prints
 * above the usage. parse_options walks the arguments once and stops at the first bad one, leaving
 * the number after --port to parse_port. Nothing is printed here.
 */
#include "options.h"

#include <charconv>

namespace zelvani::demo {

// main hands data() to C output functions, so this must stay a null-terminated literal.
const std::string_view usage = "usage: zelvani-demo-server [--port N] [--issuer URL]\n"
                               "\n"
                               "Serves a demo Zelvani server on 127.0.0.1: /api/config and the demo web app\n"
                               "at /app/. Prints its base address (http://127.0.0.1:PORT) as the first line\n"
                               "of its output, ready for ZELVANI_SERVER.\n"
                               "\n"
                               "  --port N      listen on port N (default 0: a free port the system picks)\n"
                               "  --issuer URL  name URL as the sign-in issuer in /api/config\n";

namespace {

std::expected<std::uint16_t, std::string> parse_port(std::string_view text)
{
    std::uint16_t port = 0;
    const auto* end = text.data() + text.size();
    // from_chars accepts no sign or leading space and reports overflow, so 65536 is an error.
    // "80x" yields 80 but stops short of end, and is refused too.
    const auto [at, error] = std::from_chars(text.data(), end, port);
    if (text.empty() || error != std::errc() || at != end)
        return std::unexpected("--port needs a number from 0 to 65535, not \"" + std::string(text) + "\"");
    return port;
}

} // namespace

std::expected<Options, std::string> parse_options(std::span<const std::string_view> args)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad argument after --help still gives an error.
            options.help = true;
            continue;
        }
        if (arg != "--port" && arg != "--issuer")
            return std::unexpected("unknown argument \"" + std::string(arg) + "\"");
        if (i + 1 == args.size())
            return std::unexpected(std::string(arg) + " needs a value");
        // Takes the next argument whatever it looks like: "--port --help" hands "--help" to
        // parse_port. A repeated option keeps its last value.
        const std::string_view value = args[++i];
        if (arg == "--port") {
            auto port = parse_port(value);
            if (!port)
                return std::unexpected(port.error());
            options.port = *port;
        } else {
            if (value.empty())
                return std::unexpected("--issuer needs a URL");
            options.issuer = std::string(value);
        }
    }
    return options;
}

} // namespace zelvani::demo
