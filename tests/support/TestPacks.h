#pragma once
// Asset packs made for a test: archives with a manifest, settings pointing at a loopback HTTP
// server that serves the downloadable ones, and the delivery service opened on them.
#include "platform/assetpacks/LocalAssetPackService.h"
#include "platform/assetpacks/PackArchive.h"
#include "platform/assetpacks/Sha256.h"
#include "platform/core/Json.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

namespace kz::test {

class TestPacks {
public:
    TempDir dir;
    LoopbackHttpServer server;
    std::filesystem::path settingsFile = dir.path() / "assetpacks.json";
    std::filesystem::path packsDir = dir.path() / "packs";
    std::filesystem::path dataDir = dir.path() / "data";
    double stallSeconds = 0.4;

    // Adds a pack of the given entries (each a content path and its bytes).
    void add(const std::string& name, const std::string& delivery, bool bundle, const std::vector<PackInput>& entries) {
        std::filesystem::create_directories(packsDir / "install");
        const auto file = dir.path() / (name + ".kzpack");
        std::string error;
        EXPECT_TRUE(writePack(file, entries, error)) << error;
        std::ifstream in(file, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        setBytes(name, bytes);
        Json files = Json::array();
        for (const PackInput& e : entries) files.push_back(e.name);
        packs_.push_back({{"name", name}, {"delivery", delivery}, {"kind", bundle ? "bundle" : "discrete"}, {"files", files}});
        if (delivery == "install-time") std::ofstream(packsDir / "install" / (name + ".kzpack"), std::ios::binary) << bytes;
        else server.serve(name + ".kzpack", bytes);
    }
    // Replaces what the manifest says a pack is (size and sum of these bytes).
    void setBytes(const std::string& name, const std::string& bytes) {
        manifest_[name] = Json{{"name", name}, {"file", name + ".kzpack"}, {"size", bytes.size()}, {"sha256", sha256Hex(bytes)}};
        bytes_[name] = bytes;
    }
    const std::string& bytes(const std::string& name) { return bytes_[name]; }

    std::unique_ptr<LocalAssetPackService> open() {
        std::ofstream(settingsFile) << Json{{"downloadBaseUrl", server.baseUrl()}, {"stallSeconds", stallSeconds},
                                            {"connectSeconds", 2}, {"packs", packs_}}
                                           .dump();
        Json m{{"packs", Json::array()}};
        for (auto& [n, j] : manifest_) m["packs"].push_back(j);
        std::ofstream(packsDir / "manifest.json") << m.dump();
        AssetPackServiceOptions o;
        o.settingsFile = settingsFile;
        o.packsDir = packsDir;
        o.dataDir = dataDir;
        std::string error;
        auto s = LocalAssetPackService::open(o, error);
        EXPECT_TRUE(s) << error;
        return s;
    }

    std::filesystem::path downloaded(const std::string& name) const { return dataDir / "assetpacks" / (name + ".kzpack"); }

private:
    Json packs_ = Json::array();
    std::map<std::string, Json> manifest_;
    std::map<std::string, std::string> bytes_;
};

// Polls the service (as the frame would) until the request is done or a few seconds pass.
template <typename R>
bool waitDone(LocalAssetPackService& s, const std::shared_ptr<R>& r, double seconds = 8) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!r->isDone() && std::chrono::steady_clock::now() < until) {
        s.pollInput();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return r->isDone();
}

}  // namespace kz::test
