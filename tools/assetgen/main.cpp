// Generates the placeholder pictures and particle descriptions from the recipes in assets/.
//
//   assetgen --recipes <assets dir> --out <output dir> [--jobs N] [--only TEXT] [--strict]
//
// pictures.txt: one picture a line: <name> <width> <height> <kind> [key=value ...]
// (values with spaces in double quotes). particles.txt: blocks starting "plist <name>"
// followed by "<key> <value>" lines. Output is deterministic: the same recipes give
// byte-identical files.

#include "tools/assetgen/Kinds.h"
#include "tools/assetgen/LetterStrokes.h"
#include "tools/assetgen/Paint.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace assetgen;

// One picture to draw, as parsed from its line. The line number is kept so that an unknown kind,
// noticed later during rendering, can still be reported with its place in the file.
struct Recipe {
    std::string name, kind;
    int w = 0, h = 0;
    Params params;
    int line = 0;
};

// Splits a line into words; double quotes group words (the quotes are dropped).
std::vector<std::string> tokenize(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    // `any` records that a word has begun even if it has no characters, so "" in quotes gives an
    // empty word while repeated spaces give none. The line a text="Hi there" becomes two words: a,
    // and text=Hi there. A quote left open runs to the end of the line.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

// Reports whether the file could be opened; an empty file succeeds with empty text. On failure
// `out` is left as it was.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream f(path);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// A line with too few words or a bad size is reported, counted and skipped, and parsing goes on,
// so one run shows the mistakes of the whole file. The count is added to `errors`, which may
// already hold others.
std::vector<Recipe> parsePictures(const std::string& text, int& errors) {
    std::vector<Recipe> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        auto tok = tokenize(line);
        if (tok.empty()) continue;
        if (tok.size() < 4) {
            std::fprintf(stderr, "assetgen: pictures.txt:%d: need name, width, height, kind\n",
                         lineNo);
            ++errors;
            continue;
        }
        Recipe r;
        r.name = tok[0];
        // Text that isn't a number becomes 0 and is caught by the size check below. The limit of
        // 4096 is itself allowed.
        r.w = std::atoi(tok[1].c_str());
        r.h = std::atoi(tok[2].c_str());
        r.kind = tok[3];
        r.line = lineNo;
        if (r.w <= 0 || r.h <= 0 || r.w > 4096 || r.h > 4096) {
            std::fprintf(stderr, "assetgen: pictures.txt:%d: bad size %sx%s\n", lineNo,
                         tok[1].c_str(), tok[2].c_str());
            ++errors;
            continue;
        }
        for (size_t i = 4; i < tok.size(); ++i) {
            auto eq = tok[i].find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "assetgen: pictures.txt:%d: expected key=value: %s\n", lineNo,
                             tok[i].c_str());
                ++errors;
                // This skips the one setting; the picture is still kept with its other values.
                continue;
            }
            // The split is at the first "=", so a value may contain more of them: text=a=b gives
            // the key text and the value a=b. If a key is repeated, the last value wins.
            r.params.values[tok[i].substr(0, eq)] = tok[i].substr(eq + 1);
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Stands in for a picture whose kind isn't registered, with the file name written on it so that it
// can be recognised on screen.
void drawPlaceholder(Pic& pic) {
    roundRectPath(pic.cr, 2, 2, pic.w - 4, pic.h - 4, 12);
    fillOutline(pic.cr, pal::pink, 4);
    TextStyle st;
    drawText(pic.cr, pic.name, st, pic.w / 2.0, pic.h / 2.0, pic.w * 0.9, pic.h * 0.5);
}

// Creates its own surface and context and changes nothing shared, which lets several threads call
// it at once. An unknown kind is passed back through `unknownKind` and doesn't make the result
// false, as a placeholder is still written.
bool renderPicture(const Recipe& r, const KindTable& kinds, const std::string& outDir,
                   bool& unknownKind) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.w, r.h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    Pic pic;
    pic.cr = cr;
    pic.w = r.w;
    pic.h = r.h;
    // A pointer into the recipe, not a copy, so the recipe has to outlive the drawing.
    pic.params = &r.params;
    pic.name = r.name;
    auto it = kinds.find(r.kind);
    unknownKind = it == kinds.end();
    if (unknownKind)
        drawPlaceholder(pic);
    else
        it->second(pic);
    // A cairo context keeps its first error and ignores later drawing, so one check after the
    // drawing covers its calls. It has to be read before the context is destroyed.
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    if (!ok)
        std::fprintf(stderr, "assetgen: %s: cairo: %s\n", r.name.c_str(),
                     cairo_status_to_string(cairo_status(cr)));
    cairo_destroy(cr);
    // The write stands before `&& ok` so that it runs even after a drawing error; the other way
    // round it would be skipped.
    ok = writePng(surface, outDir + "/" + r.name) && ok;
    cairo_surface_destroy(surface);
    return ok;
}

// Particle descriptions: "plist <name>" starts a block, "<key> <value>" lines fill it.
bool writeParticles(const std::string& text, const std::string& outDir, int& count) {
    static const std::set<std::string> integers = {"maxParticles", "emitterType", "blendFuncSource",
                                                   "blendFuncDestination"};
    std::istringstream in(text);
    std::string line, current, body;
    int lineNo = 0;
    bool ok = true;
    // Writes out the block gathered so far and empties `body`, so its entries don't leak into the
    // next file. With no block open it does nothing, which covers the first "plist" line.
    auto flush = [&]() {
        if (current.empty()) return;
        std::ofstream f(outDir + "/" + current);
        f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n<dict>\n"
          << body << "</dict>\n</plist>\n";
        if (!f) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", current.c_str());
            ok = false;
        }
        ++count;
        body.clear();
    };
    while (std::getline(in, line)) {
        ++lineNo;
        auto tok = tokenize(line);
        if (tok.empty() || tok[0][0] == '#') continue;
        if (tok[0] == "plist") {
            flush();
            // A "plist" line without a name closes the block before it and opens none, so the
            // entries that follow are reported as errors.
            current = tok.size() > 1 ? tok[1] : "";
            continue;
        }
        if (current.empty() || tok.size() != 2) {
            std::fprintf(stderr, "assetgen: particles.txt:%d: expected '<key> <value>'\n", lineNo);
            ok = false;
            continue;
        }
        const std::string& key = tok[0];
        const std::string& value = tok[1];
        // The element type follows from the key: maxParticles 50 is written as an integer, and a
        // key not listed here becomes a real. A new whole-number key has to be added to
        // `integers`.
        const char* type = key == "textureFileName" ? "string"
                           : integers.count(key)    ? "integer"
                                                    : "real";
        body += "  <key>" + key + "</key>\n  <" + type + ">" + value + "</" + type + ">\n";
    }
    // A block is otherwise written when the next one starts, so the last one needs this call.
    flush();
    return ok;
}

// Lists every picture of the output folder with its size in "picture_sizes.txt" ("NAME
// WIDTH HEIGHT" a line), so the game places pictures without opening each file. Written
// aside and renamed into place, so a reader sees the old list or the new one whole. The
// folder's pictures are read back, not the recipes, so a run of some recipes (--only)
// still lists them all.
bool writePictureSizes(const std::string& outDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(outDir, ec))
        if (e.is_regular_file() && e.path().extension() == ".png")
            names.push_back(e.path().filename().string());
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot list %s: %s\n", outDir.c_str(),
                     ec.message().c_str());
        return false;
    }
    // A directory is listed in no fixed order; sorting gives the same file for the same pictures.
    std::sort(names.begin(), names.end());
    std::ostringstream list;
    for (const auto& n : names) {
        std::ifstream in(outDir + "/" + n, std::ios::binary);
        // 24 bytes reach just far enough into a PNG: 8 of signature, 4 of chunk length, the name
        // IHDR at 12, the width at 16 and the height at 20. A shorter file fails the read and is
        // left out of the list.
        unsigned char h[24] = {};
        in.read(reinterpret_cast<char*>(h), sizeof h);
        auto be32 = [&](int at) {
            // PNG numbers have their highest byte first: 0, 0, 2, 128 is 2 * 256 + 128 = 640.
            // Widening before the shift keeps a high top byte from overflowing a signed int.
            return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) |
                   (uint32_t(h[at + 2]) << 8) | uint32_t(h[at + 3]);
        };
        if (!in || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR") {
            std::fprintf(stderr, "assetgen: %s/%s is not a PNG; left out of picture_sizes.txt\n",
                         outDir.c_str(), n.c_str());
            continue;
        }
        list << n << ' ' << be32(16) << ' ' << be32(20) << '\n';
    }
    const std::string path = outDir + "/picture_sizes.txt", aside = path + ".new";
    {
        // The inner block closes this stream before the rename, so buffered text is in the file
        // when it takes its final name.
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out << list.str();
        if (!out) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", aside.c_str());
            return false;
        }
    }
    fs::rename(aside, path, ec);
    if (ec)
        std::fprintf(stderr, "assetgen: cannot rename %s: %s\n", aside.c_str(),
                     ec.message().c_str());
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    std::string recipes, outDir, only;
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    bool strict = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument and moves `i` past it. An option at the very end gets an
        // empty string, which for --recipes and --out leads to the usage message.
        auto next = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--recipes")
            recipes = next();
        else if (a == "--out")
            outDir = next();
        else if (a == "--only")
            only = next();
        else if (a == "--jobs")
            jobs = std::atoi(next().c_str());
        else if (a == "--strict")
            strict = true;
        else {
            std::fprintf(stderr, "assetgen: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (recipes.empty() || outDir.empty()) {
        std::fprintf(stderr, "usage: assetgen --recipes DIR --out DIR [--jobs N] [--only TEXT] "
                             "[--strict]\n");
        return 2;
    }
    // The processor count may be reported as 0, and a --jobs value that isn't a number also
    // becomes 0; both end up as 1.
    jobs = std::max(1, std::min(jobs, 16));

    std::vector<std::string> strokeErrors;
    // Static because a pointer to it is handed over below, so it has to live as long as anything
    // may draw.
    static LetterStrokes strokes =
        LetterStrokes::load(recipes + "/letters/strokes.txt", &strokeErrors);
    for (const auto& e : strokeErrors)
        std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    setLetterStrokes(&strokes);

    // The table is filled before any thread starts and is just read afterwards, so the workers
    // need no lock for it.
    KindTable kinds;
    registerRigKinds(kinds);
    registerSceneKinds(kinds);
    registerItemKinds(kinds);
    registerUiKinds(kinds);
    registerMiniKinds(kinds);

    int errors = static_cast<int>(strokeErrors.size());
    std::string text;
    if (!readFile(recipes + "/pictures.txt", text)) {
        std::fprintf(stderr, "assetgen: cannot read %s/pictures.txt\n", recipes.c_str());
        return 1;
    }
    std::vector<Recipe> pictures = parsePictures(text, errors);
    if (!only.empty()) {
        std::vector<Recipe> keep;
        // Keeps pictures whose name contains the text anywhere, so "hand" also picks
        // "left_hand.png".
        for (auto& r : pictures)
            if (r.name.find(only) != std::string::npos) keep.push_back(r);
        pictures.swap(keep);
    }

    std::atomic<size_t> nextIndex{0};
    std::atomic<int> failures{0}, unknown{0};
    std::mutex logMutex;
    auto worker = [&]() {
        // The atomic increment gives each index to one thread, and a thread that finishes early
        // takes the next picture. The list must not change while the workers run.
        for (size_t i = nextIndex++; i < pictures.size(); i = nextIndex++) {
            bool unknownKind = false;
            if (!renderPicture(pictures[i], kinds, outDir, unknownKind)) ++failures;
            if (unknownKind) {
                ++unknown;
                std::lock_guard<std::mutex> lock(logMutex);
                std::fprintf(stderr, "assetgen: pictures.txt:%d: unknown kind '%s' for %s\n",
                             pictures[i].line, pictures[i].kind.c_str(), pictures[i].name.c_str());
            }
        }
    };
    std::vector<std::thread> threads;
    // Counting starts at 1 because the main thread works too; one job starts no extra threads.
    for (int t = 1; t < jobs; ++t)
        threads.emplace_back(worker);
    worker();
    // The joins must come before the counters are reported and the sizes are read back from the
    // written files.
    for (auto& t : threads)
        t.join();

    int plists = 0;
    // A filtered run leaves the particle files untouched, as the filter applies to pictures.
    if (only.empty()) {
        if (!readFile(recipes + "/particles.txt", text)) {
            std::fprintf(stderr, "assetgen: cannot read %s/particles.txt\n", recipes.c_str());
            ++errors;
        } else if (!writeParticles(text, outDir, plists)) {
            ++errors;
        }
    }
    if (!writePictureSizes(outDir)) ++errors;
    std::printf("assetgen: %zu pictures, %d particle descriptions, %d failed, %d unknown kinds\n",
                pictures.size(), plists, failures.load(), unknown.load());
    // A failed picture gives exit code 1 in any mode. Recipe errors and unknown kinds do so under
    // --strict alone; otherwise they are printed and the run counts as a success.
    if (failures > 0) return 1;
    if (strict && (errors > 0 || unknown > 0)) return 1;
    return 0;
}
