/*
 * Builds the Dutch sentences about a download by plain concatenation and keeps no state; only the
 * running text chooses between a percentage and an amount.
 */
#include "download/download_texts.h"

#include <cstdio>

namespace zelvani::download {

namespace {

// "3,4 MB": one decimal, with the Dutch decimal comma.
std::string amount(std::uint64_t bytes)
{
    const char* unit = "kB";
    double value = static_cast<double>(bytes) / 1000.0;
    // Units step by 1000, not 1024: 3,400,000 bytes are 3400 kB, then 3.4 MB.
    if (value >= 1000.0) {
        value /= 1000.0;
        unit = "MB";
    }
    if (value >= 1000.0) {
        value /= 1000.0;
        unit = "GB";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, unit);
    std::string out(text);
    // The locale may have printed a comma already; then no dot is found.
    if (const auto dot = out.find('.'); dot != std::string::npos)
        out[dot] = ',';
    return out;
}

} // namespace

std::string progress_text(std::string_view name, std::uint64_t received, std::optional<std::uint64_t> total)
{
    std::string text = std::string(name) + " wordt gedownload (";
    // Zero would divide by zero, and a count above the total would pass 100 %. Division rounds
    // down: 2 of 3 bytes give 66 %.
    if (total && *total > 0 && received <= *total)
        text += std::to_string(received * 100 / *total) + " %";
    else
        text += amount(received);
    return text + ")";
}

std::string finished_text(std::string_view name)
{
    return std::string(name) + " is gedownload";
}

std::string failed_text(std::string_view name)
{
    return "Downloaden van " + std::string(name) + " is mislukt.";
}

std::string kept_text(std::string_view name, std::string_view kept)
{
    return std::string(name) + " is gedownload, maar kon die naam niet krijgen; het bestand heet " + std::string(kept);
}

} // namespace zelvani::download
