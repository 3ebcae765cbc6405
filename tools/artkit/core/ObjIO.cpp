/*
 * Converts an ObjMesh to OBJ text and back. writeObj builds the whole text in memory before
 * handing it to writeTextFile; readObj loads a file and passes it to parseObj, which works line by
 * line and stops at the first error. Both directions negate X in positions and normals and swap
 * the last two corners of a triangle, so the two conversions cancel out and must be changed
 * together. Indices are 0-based in the mesh and 1-based in the text.
 */
#include "ObjIO.h"

#include "Files.h"

#include <charconv>
#include <cstdio>
#include <fstream>

namespace artkit {

namespace {

// snprintf returns the length the full text needs, so the formatted line has to stay under 96
// characters; "v 1.0000 2.0000 3.0000" takes 23 with its line end.
void appendf(std::string& out, const char* fmt, double a, double b, double c) {
    char buf[96];
    const int n = std::snprintf(buf, sizeof buf, fmt, a, b, c);
    out.append(buf, static_cast<size_t>(n));
}

// "-0.0000" and "0.0000" are the same number; write one of them so outputs never depend on it.
double tidy(double x) { return (x > -0.00005 && x < 0.00005) ? 0.0 : x; }

// The whole token has to be a number, so "1.5x" is refused. from_chars ignores the locale, so the
// decimal sign is always a point.
bool parseNumber(std::string_view s, float& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// `count` is the number of elements read so far, so a face can only refer to lines above it. `out`
// is written only on success.
bool parseIndex(std::string_view s, int count, int& out) {
    if (s.empty()) return false;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    // Negative indices count back from the latest element: with 8 positions, -1 becomes 8 and is
    // stored as 7. Index 0 stays 0 and is refused below.
    if (v < 0) v += count + 1;
    if (v < 1 || v > count) return false;
    out = v - 1;
    return true;
}

}  // namespace

bool writeObj(const std::filesystem::path& file, const ObjMesh& mesh, const std::vector<std::string>& comment,
              std::string& error) {
    std::string out;
    out.reserve(64 * (mesh.positions.size() + mesh.normals.size() + mesh.triangles.size()));
    for (const auto& line : comment) out += "# " + line + "\n";
    for (const auto& p : mesh.positions) appendf(out, "v %.4f %.4f %.4f\n", tidy(-p.x), tidy(p.y), tidy(p.z));
    for (const auto& t : mesh.uvs) {
        char buf[64];
        const int n = std::snprintf(buf, sizeof buf, "vt %.4f %.4f\n", tidy(t.x), tidy(t.y));
        out.append(buf, static_cast<size_t>(n));
    }
    for (const auto& n : mesh.normals) appendf(out, "vn %.4f %.4f %.4f\n", tidy(-n.x), tidy(n.y), tidy(n.z));
    for (const auto& tri : mesh.triangles) {
        out += 'f';
        // Mirrored X, so the corners go the other way round.
        for (int k : {0, 2, 1}) {
            const auto& c = tri[k];
            // A missing index leaves its place empty but keeps the slashes: v = 4, vt = -1, vn = 2
            // is written as "5//3".
            out += ' ' + std::to_string(c.v + 1) + '/' + (c.vt >= 0 ? std::to_string(c.vt + 1) : std::string()) +
                   '/' + (c.vn >= 0 ? std::to_string(c.vn + 1) : std::string());
        }
        out += '\n';
    }
    return writeTextFile(file, out, error);
}

bool parseObj(std::string_view text, ObjMesh& mesh, std::string& error) {
    // Whatever the caller had in `mesh` is dropped first; after a failure it holds what was read
    // up to the bad line.
    mesh = ObjMesh{};
    int lineNo = 0;
    size_t pos = 0;
    std::vector<std::string_view> tok;
    std::vector<ObjMesh::Corner> face;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // After a last line without a line end this passes the end of the text, which ends the
        // loop.
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so error messages match the numbers
        // an editor shows.
        ++lineNo;
        if (auto h = line.find('#'); h != std::string_view::npos) line = line.substr(0, h);
        tok.clear();
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
            if (j > i) tok.push_back(line.substr(i, j - i));
            i = j;
        }
        if (tok.empty()) continue;
        const std::string_view k = tok[0];
        if (k == "v" || k == "vn") {
            glm::vec3 p;
            // Exactly three numbers: a fourth value after a position is an error, whereas vt below
            // accepts extra values and ignores them.
            if (tok.size() != 4) return fail(std::string(k) + " needs 3 numbers");
            for (int i = 0; i < 3; ++i)
                if (!parseNumber(tok[1 + i], p[i])) return fail("bad number \"" + std::string(tok[1 + i]) + "\"");
            p.x = -p.x;
            (k == "v" ? mesh.positions : mesh.normals).push_back(p);
        } else if (k == "vt") {
            glm::vec2 t;
            if (tok.size() < 3) return fail("vt needs 2 numbers");
            for (int i = 0; i < 2; ++i)
                if (!parseNumber(tok[1 + i], t[i])) return fail("bad number \"" + std::string(tok[1 + i]) + "\"");
            mesh.uvs.push_back(t);
        } else if (k == "f") {
            if (tok.size() < 4) return fail("a face needs 3 corners");
            face.clear();
            for (size_t i = 1; i < tok.size(); ++i) {
                std::string_view c = tok[i];
                ObjMesh::Corner corner;
                const size_t s1 = c.find('/');
                // Without a slash `s1` is npos, and substr then returns the whole token as the
                // position index.
                if (!parseIndex(c.substr(0, s1), static_cast<int>(mesh.positions.size()), corner.v))
                    return fail("bad corner \"" + std::string(c) + "\"");
                if (s1 != std::string_view::npos) {
                    std::string_view rest = c.substr(s1 + 1);
                    const size_t s2 = rest.find('/');
                    std::string_view t = rest.substr(0, s2);
                    // An empty middle part, as in "7//3", is allowed and leaves `vt` at -1.
                    if (!t.empty() && !parseIndex(t, static_cast<int>(mesh.uvs.size()), corner.vt))
                        return fail("bad corner \"" + std::string(c) + "\"");
                    if (s2 != std::string_view::npos &&
                        !parseIndex(rest.substr(s2 + 1), static_cast<int>(mesh.normals.size()), corner.vn))
                        return fail("bad corner \"" + std::string(c) + "\"");
                }
                face.push_back(corner);
            }
            // A fan around the first corner, each triangle reversed to match the mirrored X:
            // corners 0 1 2 3 give (0, 2, 1) and (0, 3, 2). A polygon of n corners makes n - 2
            // triangles, and the fan covers it properly only if it is convex.
            for (size_t i = 1; i + 1 < face.size(); ++i) mesh.triangles.push_back({face[0], face[i + 1], face[i]});
        } else if (k == "o" || k == "g" || k == "s" || k == "usemtl" || k == "mtllib") {
            // Names and materials: nothing to keep.
        } else {
            return fail("unknown statement \"" + std::string(k) + "\"");
        }
    }
    // Text with vertices but no faces counts as a failure; the message has no line number because
    // it concerns the whole text.
    if (mesh.triangles.empty()) return error = "no faces", false;
    return true;
}

bool readObj(const std::filesystem::path& file, ObjMesh& mesh, std::string& error) {
    std::string text;
    if (!readTextFile(file, text, error)) return false;
    if (!parseObj(text, mesh, error)) return error = file.filename().string() + ": " + error, false;
    return true;
}

}  // namespace artkit
