// The shape of the source tree, read from its #include lines: the engine layer never includes
// the game, and neither the game's subsystems nor the engine's libraries include each other
// in a circle (each builds on the ones below it).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of src/ that is one library: "platform/render", "combat", ... ("" for src/ itself).
std::string unitOf(const fs::path& relative) {
    auto it = relative.begin();
    if (it == relative.end()) return "";
    std::string first = it->string();
    if (++it == relative.end()) return "";  // a file of src/ itself (the program)
    if (first == "platform") return "platform/" + it->string();
    return first;
}

struct Graph {
    std::map<std::string, std::set<std::string>> edges;
    std::map<std::pair<std::string, std::string>, std::string> example;  // the first file of each edge
};

Graph readTree() {
    Graph g;
    const fs::path src = fs::path(KOZMIK_SOURCE_DIR) / "src";
    const std::regex include(R"(^\s*#\s*include\s*\"([^\"]+)\")");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        const fs::path rel = fs::relative(entry.path(), src);
        const std::string from = unitOf(rel);
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const fs::path target(m[1].str());
            if (target.begin() == target.end() || std::next(target.begin()) == target.end()) continue;
            if (!fs::exists(src / target)) continue;  // a header beside the file, or not ours
            const std::string to = unitOf(target);
            if (to.empty() || to == from) continue;
            g.edges[from].insert(to);
            g.example.emplace(std::make_pair(from, to), rel.string());
        }
    }
    return g;
}

// A circle through the units the filter keeps, as "a -> b -> a", or "" if there is none.
std::string findCycle(const Graph& g, bool (*keep)(const std::string&)) {
    std::map<std::string, int> state;  // 0 new, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string found;
    std::function<bool(const std::string&)> visit = [&](const std::string& u) {
        state[u] = 1;
        path.push_back(u);
        auto it = g.edges.find(u);
        if (it != g.edges.end())
            for (const std::string& v : it->second) {
                if (!keep(v)) continue;
                if (state[v] == 1) {
                    auto start = std::find(path.begin(), path.end(), v);
                    for (auto p = start; p != path.end(); ++p) found += *p + " -> ";
                    found += v + " (" + g.example.at({u, v}) + ")";
                    return true;
                }
                if (state[v] == 0 && visit(v)) return true;
            }
        path.pop_back();
        state[u] = 2;
        return false;
    };
    for (const auto& [u, _] : g.edges)
        if (keep(u) && state[u] == 0 && visit(u)) return found;
    return "";
}

bool isPlatform(const std::string& u) { return u.rfind("platform/", 0) == 0; }
bool isGame(const std::string& u) { return !u.empty() && !isPlatform(u); }

TEST(IncludeGraph, ThePlatformNeverIncludesTheGame) {
    const Graph g = readTree();
    ASSERT_FALSE(g.edges.empty()) << "no includes were read from " << KOZMIK_SOURCE_DIR;
    for (const auto& [from, tos] : g.edges) {
        if (!isPlatform(from)) continue;
        for (const std::string& to : tos)
            EXPECT_FALSE(isGame(to)) << g.example.at({from, to}) << " (" << from << ") includes the game's " << to;
    }
}

TEST(IncludeGraph, NoCirclesBetweenSubsystemsOrBetweenEngineLibraries) {
    const Graph g = readTree();
    EXPECT_EQ(findCycle(g, isGame), "") << "the game's subsystems include each other in a circle";
    EXPECT_EQ(findCycle(g, isPlatform), "") << "the engine's libraries include each other in a circle";
}

// The engine's tests build and run without the game: no file under tests/platform includes a
// game header or a test support header that does (GameFixture.h), and no build file there links
// a game library.
TEST(IncludeGraph, TheEngineTestsNeitherIncludeNorLinkTheGame) {
    const fs::path root(KOZMIK_SOURCE_DIR);
    const fs::path src = root / "src";
    const std::regex include(R"(^\s*#\s*include\s*\"([^\"]+)\")");
    auto includesOf = [&](const fs::path& file) {
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (std::smatch m; std::regex_search(line, m, include)) out.push_back(m[1].str());
        return out;
    };
    auto isGameHeader = [&](const std::string& h) {
        return fs::exists(src / h) && (unitOf(h) == "" || isGame(unitOf(h)));
    };
    // The support headers that reach the game, directly or through one another.
    std::set<std::string> gameSupport;
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& e : fs::directory_iterator(root / "tests" / "support")) {
            const std::string name = "support/" + e.path().filename().string();
            if (gameSupport.count(name)) continue;
            for (const std::string& h : includesOf(e.path()))
                if (isGameHeader(h) || gameSupport.count(h)) {
                    gameSupport.insert(name);
                    grew = true;
                    break;
                }
        }
    }
    EXPECT_TRUE(gameSupport.count("support/GameFixture.h")) << "the game's fixture is seen to reach the game";
    // The game's libraries, by the folders of src/ that build one.
    std::set<std::string> gameLibraries = {"kz_game", "kz_test_game"};
    for (const auto& e : fs::directory_iterator(src))
        if (e.is_directory() && e.path().filename() != "platform" && fs::exists(e.path() / "CMakeLists.txt"))
            gameLibraries.insert("kz_" + e.path().filename().string());
    const std::regex word(R"(\bkz_\w+)");

    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "tests" / "platform")) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), root);
        if (entry.path().filename() == "CMakeLists.txt") {
            std::ifstream in(entry.path());
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
                EXPECT_FALSE(gameLibraries.count(it->str())) << rel.string() << " links the game's " << it->str();
            continue;
        }
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp") continue;
        ++files;
        for (const std::string& h : includesOf(entry.path())) {
            EXPECT_FALSE(isGameHeader(h)) << rel.string() << " includes the game's " << h;
            EXPECT_FALSE(gameSupport.count(h)) << rel.string() << " includes " << h << ", which reaches the game";
        }
    }
    EXPECT_GT(files, 0) << "no engine tests were read";
}

// The check itself finds what it is for, on a made-up tree.
TEST(IncludeGraph, TheCircleSearchNamesTheCircle) {
    Graph g;
    g.edges = {{"combat", {"missions"}}, {"missions", {"shell"}}, {"shell", {"combat"}}, {"flight", {"combat"}}};
    g.example = {{{"combat", "missions"}, "combat/A.cpp"}, {{"missions", "shell"}, "missions/B.cpp"},
                 {{"shell", "combat"}, "shell/C.cpp"}, {{"flight", "combat"}, "flight/D.cpp"}};
    EXPECT_EQ(findCycle(g, isGame), "combat -> missions -> shell -> combat (shell/C.cpp)");
    g.edges["shell"].clear();
    EXPECT_EQ(findCycle(g, isGame), "");
}

}  // namespace
