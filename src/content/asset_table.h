#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zelvani::content {

struct CompressedAsset {
    std::string_view key; // begins with "/"
    std::span<const std::uint8_t> brotli;
};

struct DocumentScriptHashes {
    std::string_view key;
    std::span<const std::string_view> hashes;
};

// Constant data: the files and their policy hashes. Each hash is a complete
// policy source, "'sha256-…'".
struct AssetTable {
    std::span<const CompressedAsset> assets;
    std::span<const std::string_view> global_script_hashes;
    std::span<const DocumentScriptHashes> document_script_hashes;
    std::span<const std::string_view> style_hashes;

    const CompressedAsset* find(std::string_view key) const
    {
        for (const auto& asset : assets) {
            if (asset.key == key)
                return &asset;
        }
        return nullptr;
    }

    std::span<const std::string_view> script_hashes_of(std::string_view key) const
    {
        for (const auto& entry : document_script_hashes) {
            if (entry.key == key)
                return entry.hashes;
        }
        return {};
    }
};

// The start page files compiled into the executable (generated at build time).
const AssetTable& compiled_asset_table();

} // namespace zelvani::content
