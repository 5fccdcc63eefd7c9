#include "engine/Resources.h"

#include "engine/Particles.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>

namespace eng {

namespace {

// stat() follows links, so a link to a regular file counts, and a name that cannot be examined
// counts as absent.
bool isRegularFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string envOr(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// A plain file name: no folders, no way up, nothing invisible.
bool validName(std::string_view name) {
    // Two dots are refused anywhere in the name, so "a..b.png" fails as well as "../b.png".
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    // Without the cast, a signed char would make the bytes of UTF-8 letters negative, and they
    // would be refused as control characters.
    for (char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

} // namespace

// folders_[i] is the index of dirs_[i]. The size is taken from dirs_ because searchDirs has
// already been moved from, so dirs_ has to be initialised before folders_.
Resources::Resources(std::vector<std::string> searchDirs,
                     std::function<void(const std::string&)> log)
    : dirs_(std::move(searchDirs)), log_(std::move(log)), folders_(dirs_.size()) {}

std::vector<std::string> Resources::besideProgram(const std::string& programDir) {
    std::vector<std::string> dirs;
    // The order of calls is the search order; a folder given twice keeps its first place.
    auto add = [&dirs](const std::string& d) {
        if (d.empty()) return;
        for (const auto& x : dirs)
            if (x == d) return;
        dirs.push_back(d);
    };
    // Folders named by the environment come first and are added even if they do not exist; those
    // beside the program must exist.
    add(envOr("HABITS_ART_DIR"));
    add(envOr("HABITS_ASSET_DIR"));
    if (!programDir.empty()) {
        auto slash = programDir.rfind('/');
        // The parent of the program's folder: "/usr/bin" gives "/usr", hence
        // "/usr/share/little-habits". A relative "bin" gives ".".
        std::string prefix = slash == std::string::npos ? "." : programDir.substr(0, slash);
        for (const std::string& d :
             {programDir + "/art", programDir + "/assets", prefix + "/share/little-habits"})
            if (isDirectory(d)) add(d);
    }
    return dirs;
}

std::string Resources::programDir() {
#ifdef __EMSCRIPTEN__
    // A page or node runs the module: its folders are given, never found beside "it".
    return {};
#else
    char buf[4096];
    // readlink() writes no terminating zero, so the string is built from the count it returns.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string exe(buf, static_cast<size_t>(n));
    auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
#endif
}

namespace {

// The name a line of picture_sizes.txt starts with.
std::string_view lineName(std::string_view text, uint32_t at) {
    std::string_view rest = text.substr(at);
    // A missing separator is npos, the largest value, so min() picks whichever exists; with
    // neither, the name runs to the end of the text. "cat.png 128 64" gives "cat.png".
    return rest.substr(0, std::min(rest.find(' '), rest.find('\n')));
}

} // namespace

const Resources::Folder& Resources::folder(size_t i) const {
    Folder& f = folders_[i];
    if (f.read) return f;
    // Set before reading, so a folder that cannot be opened is not tried again; its index stays
    // empty.
    f.read = true;
    // A folder the asset generator wrote says what pictures it holds and their sizes. Its
    // lines are only found here (by name, in order); each is read when its picture is.
    if (std::ifstream in{dirs_[i] + "/picture_sizes.txt", std::ios::binary | std::ios::ate}) {
        // Read whole at once (its size first): it is read again by every game.
        f.list.resize(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())));
        in.seekg(0);
        in.read(f.list.data(), static_cast<std::streamsize>(f.list.size()));
        // Cut to what was really read, or a file that shrank meanwhile would leave zero bytes to
        // be taken for a line.
        f.list.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
        f.listsPictures = true;
        const std::string_view text = f.list;
        // Equal names also count as unsorted. The stable sort keeps them in file order and the
        // search finds the first, so the first line for a name wins.
        bool sorted = true;
        for (size_t at = 0; at < text.size();) {
            // The last line may lack its newline; empty lines are skipped.
            size_t eol = std::min(text.find('\n', at), text.size());
            if (eol > at) {
                auto start = static_cast<uint32_t>(at);
                if (!f.lines.empty() && lineName(text, f.lines.back()) >= lineName(text, start))
                    sorted = false;
                f.lines.push_back(start);
            }
            at = eol + 1;
        }
        // The generator writes it in order; one written by hand may not be.
        if (!sorted)
            std::stable_sort(f.lines.begin(), f.lines.end(), [&](uint32_t a, uint32_t b) {
                return lineName(text, a) < lineName(text, b);
            });
        return f;
    }
    if (DIR* d = ::opendir(dirs_[i].c_str())) {
        // True means known to be a regular file; false means isRegularFile() must still decide.
        // Folders are left out.
        while (const dirent* e = ::readdir(d)) {
            // A link or an entry of no given type is checked when it is asked for.
            if (e->d_type == DT_REG)
                f.files.emplace(e->d_name, true);
            else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)
                f.files.emplace(e->d_name, false);
        }
        ::closedir(d);
    }
    return f;
}

// Binary search, which needs f.lines sorted by name. The result points into f.list and is not
// zero-terminated, so readers must stop at the newline or the end of the list. A name containing a
// space never matches, since lineName() stops there.
const char* Resources::listedLine(const Folder& f, std::string_view name) {
    const std::string_view text = f.list;
    auto it =
        std::lower_bound(f.lines.begin(), f.lines.end(), name,
                         [&](uint32_t at, std::string_view n) { return lineName(text, at) < n; });
    // lower_bound() gives the first name not below the wanted one, which may be a different name.
    if (it == f.lines.end() || lineName(text, *it) != name) return nullptr;
    return f.list.data() + *it;
}

// Accepts exactly "name width height" with single spaces. On false, w and h may already hold
// partial values, so the caller must set them again.
bool Resources::listedSize(const Folder& f, std::string_view name, int& w, int& h) const {
    const char* line = listedLine(f, name);
    if (!line) return false;
    const char* end = f.list.data() + f.list.size();
    const char* eol = std::find(line, end, '\n');
    const char* p = line + name.size() + 1;
    auto [pw, ew] = std::from_chars(p, eol, w);
    bool ok = ew == std::errc() && pw < eol && *pw == ' ';
    if (ok) {
        auto [ph, eh] = std::from_chars(pw + 1, eol, h);
        // The height must end the line, so a trailing space or carriage return fails. "cat.png
        // 5000 10" fails too, being over 4096 pixels a side.
        ok = eh == std::errc() && ph == eol && w > 0 && h > 0 && pictureTooLarge(w, h).empty();
    }
    if (!ok && log_)
        log_("picture_sizes.txt gives no size for " + std::string(name) + " (\"" +
             std::string(line, eol) + "\"); it is measured from its file");
    return ok;
}

// `where` is written on success only, so callers set it to null beforehand.
std::string Resources::locate(std::string_view name, const Folder** where) const {
    std::string p;
    auto found = [&](size_t i) {
        if (where) *where = &folders_[i];
        return p;
    };
    for (size_t i = 0; i < dirs_.size(); ++i) {
        const Folder& f = folder(i);
        p.assign(dirs_[i]).append(1, '/').append(name);
        if (f.listsPictures) {
            // Its pictures are taken at its word; anything else is looked for.
            if (listedLine(f, name) || isRegularFile(p)) return found(i);
            continue;
        }
        auto it = f.files.find(name);
        if (it != f.files.end() && (it->second || isRegularFile(p))) return found(i);
    }
    // A folder listed once may have had it since.
    for (size_t i = 0; i < dirs_.size(); ++i) {
        // These folders were already checked on disk in the first pass. A file added late to an
        // earlier folder is reached only if no index had the name, so an indexed copy in a later
        // folder wins.
        if (folders_[i].listsPictures) continue;
        p.assign(dirs_[i]).append(1, '/').append(name);
        if (isRegularFile(p)) return found(i);
    }
    return {};
}

// Unlike resolve(), logs nothing and does not mark the name as missing.
std::string Resources::find(std::string_view name) const {
    if (!validName(name)) return {};
    return locate(name, nullptr);
}

std::string Resources::resolve(std::string_view name, std::string_view kind) {
    return resolveIn(name, kind, nullptr);
}

std::string Resources::resolveIn(std::string_view name, std::string_view kind,
                                 const Folder** where) {
    if (!validName(name)) {
        std::string n(name);
        if (missing_.insert(n).second && log_)
            log_("Refused " + std::string(kind) + " name: \"" + n +
                 "\" (only plain file names are allowed)");
        return {};
    }
    std::string p = locate(name, where);
    if (!p.empty()) return p;
    std::string n(name);
    // Names are remembered without their kind, so each is reported once whatever it was wanted as.
    // The search itself is repeated on every call, so a file that turns up later is found.
    if (missing_.insert(n).second && log_) {
        std::string searched;
        for (const auto& d : dirs_)
            searched += (searched.empty() ? "" : ", ") + d;
        log_("Missing " + std::string(kind) + ": " + n +
             (searched.empty() ? std::string(" (no resource folder was given)")
                               : " (searched: " + searched + ")"));
    }
    return p;
}

PicturePtr Resources::picture(std::string_view name) {
    if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
    std::string n(name);
    auto [file, fresh] = pictureFiles_.try_emplace(n);
    PictureFile& f = file->second;
    if (fresh) {
        const Folder* where = nullptr;
        f.path = resolveIn(name, "picture", &where);
        if (where && where->listsPictures && listedSize(*where, name, f.width, f.height)) {
            // Placed at the size its folder lists: the file is opened when it is drawn.
        } else if (!f.path.empty() && !readPngSize(f.path, f.width, f.height)) {
            if (log_) log_("Bad picture: " + n + " (" + f.path + " is not a PNG file)");
            f.width = f.height = 0;
        } else if (std::string why = pictureTooLarge(f.width, f.height); !why.empty()) {
            if (log_)
                log_("Bad picture: " + n + " (" + f.path + ": " + why + "); showing a stand-in");
            f.width = f.height = 0;
        }
    }
    PicturePtr pic = f.width > 0 ? std::make_shared<Picture>(n, f.width, f.height, f.path, false)
                                 : std::make_shared<Picture>(n, 64, 64, std::string(), true);
    pictures_.emplace(n, pic);
    // Pictures made before decodeAhead() was called are not queued.
    if (ahead_) ahead_->add(pic);
    return pic;
}

void Resources::decodeAhead(DecodeAhead::Post post) {
    // An empty `post` turns decoding ahead off.
    ahead_ = post ? std::make_unique<DecodeAhead>(std::move(post)) : nullptr;
}

void Resources::finishDecoding() {
    if (ahead_) ahead_->finish();
}

size_t Resources::dropUnused() {
    // A count of one means the table holds the last reference. A sprite's or a waiting render
    // texture's reference keeps the picture here, so the same name goes on giving the same object.
    return std::erase_if(pictures_, [](const auto& kv) { return kv.second.use_count() == 1; });
}

std::shared_ptr<const ParticleDescription> Resources::particleDescription(
    std::string_view name,
    const std::function<std::shared_ptr<const ParticleDescription>(const std::string&)>& parse) {
    if (auto it = particleDescriptions_.find(name); it != particleDescriptions_.end())
        return it->second;
    auto text = readFile(name, "particle description", kMaxParticleDescriptionBytes);
    if (!text) return nullptr;
    auto parsed = parse(*text);
    // The first parse settles the result for this name, even a null one, and later callers'
    // `parse` is not run. An unreadable file is not stored, so it is tried again.
    particleDescriptions_.emplace(std::string(name), parsed);
    return parsed;
}

std::optional<std::string> Resources::readFile(std::string_view name, std::string_view kind,
                                               size_t maxBytes) {
    std::string path = resolve(name, kind);
    if (path.empty()) return std::nullopt;
    auto refuse = [&](const std::string& why) -> std::optional<std::string> {
        if (log_)
            log_("Unreadable " + std::string(kind) + ": " + std::string(name) + " (" + path + why +
                 ")");
        return std::nullopt;
    };
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return refuse("");
    // Looked at before it is read: a file too large for its kind costs no memory.
    std::streamoff size = in.tellg();
    if (size < 0) return refuse("");
    // The negative case is gone by now, so the cast cannot turn -1 into a huge size. A file of
    // exactly maxBytes is accepted.
    if (static_cast<uintmax_t>(size) > maxBytes)
        return refuse(": " + std::to_string(size) + " bytes, more than the " +
                      std::to_string(maxBytes) + " allowed");
    in.seekg(0);
    std::string text(static_cast<size_t>(size), '\0');
    // maxBytes bounds size, so it fits a std::streamsize on a 32-bit target too.
    const auto want = static_cast<std::streamsize>(size);
    in.read(text.data(), want);
    // A short read is refused whole rather than returned padded with zeros. An empty file succeeds
    // with an empty string, distinct from nullopt.
    if (in.gcount() != want || in.bad()) return refuse("");
    return text;
}

} // namespace eng
