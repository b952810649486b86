/*
 * Maps a method and a path to a complete Answer, which on_request in main.cpp copies into the
 * message. answer_request tries the configuration path, then the export, then the table of app
 * files, each by exact match, and falls back to 404. No state is kept between requests.
 */
#include "routes.h"

#include "app_files.h"

#include <array>

#include <nlohmann/json.hpp>

namespace zelvani::demo {

namespace {

struct File {
    std::string_view path;
    // main.cpp passes data() on as a C string, so this must view a null-terminated literal.
    std::string_view content_type;
    // A pointer, because the views are defined in another source file that may be initialised
    // after this table; they are read only when a request arrives.
    const std::string_view* body;
};

const std::array files {
    File { "/app/", "text/html; charset=utf-8", &app_files::index_html },
    File { "/app/demo.css", "text/css; charset=utf-8", &app_files::demo_css },
    File { "/app/demo.js", "text/javascript; charset=utf-8", &app_files::demo_js },
    File { "/app/popup.html", "text/html; charset=utf-8", &app_files::popup_html },
    File { "/app/popup.js", "text/javascript; charset=utf-8", &app_files::popup_js },
};

constexpr std::string_view config_path = "/api/config";

// The export button's file: a small results list, saved by the shell as a
// download rather than shown in the window.
constexpr std::string_view export_path = "/app/uitslagen.csv";
constexpr std::string_view export_csv = "ploeg;gespeeld;punten\r\n"
                                        "De Zwaluwen;12;28\r\n"
                                        "Holtvenster;12;25\r\n"
                                        "Rood-Wit;12;19\r\n";

Answer text(unsigned status, std::string_view body)
{
    return { status, "text/plain; charset=utf-8", std::string(body) };
}

} // namespace

std::string config_document(const std::optional<std::string>& issuer)
{
    // Starting from an object makes the result "{}" without an issuer; with issuer X it is
    // {"oidc":{"issuer":"X"}}.
    auto document = nlohmann::json::object();
    if (issuer)
        document["oidc"] = { { "issuer", *issuer } };
    return document.dump();
}

Answer answer_request(std::string_view method, std::string_view path, const std::optional<std::string>& issuer)
{
    // HEAD gets the same Answer as GET, body included. The path decides first: POST to /app/ gives
    // 405, POST to an unknown path 404.
    const bool readable = method == "GET" || method == "HEAD";
    if (path == config_path)
        return readable ? Answer { 200, "application/json", config_document(issuer) }
                        : text(405, "method not allowed\n");
    if (path == export_path)
        return readable ? Answer { 200, "text/csv; charset=utf-8", std::string(export_csv),
                                   "attachment; filename=\"uitslagen.csv\"" }
                        : text(405, "method not allowed\n");
    for (const auto& file : files) {
        if (path == file.path)
            return readable ? Answer { 200, file.content_type, std::string(*file.body) }
                            : text(405, "method not allowed\n");
    }
    return text(404, "not found\n");
}

} // namespace zelvani::demo
