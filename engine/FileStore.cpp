/*
 * Holds named booleans and integers in a map in memory and keeps a text copy of them on disk. The
 * constructor loads the file once; after that the getters and setters touch only the map, and a
 * change reaches the disk only through flush(). load() and flush() share unread_: while it is set
 * the map holds just the changes made since, and flush() must load and merge before it writes.
 * parseStoreText() and storeText() are each other's inverse, so a change to one needs the same
 * change in the other. System calls report through errno, which is why its text is copied before
 * any cleanup call.
 */
#include "engine/FileStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace eng {

namespace {

// Compared as a whole line when parsing, so changing this text makes existing files count as
// corrupt.
constexpr const char* kHeader = "littlehabits-store 1";

// A key stands between two spaces on one line, so a space or newline inside it would make the
// whole file unparsable. Bytes 0x21 to 0x7e pass.
bool validKey(const std::string& k) {
    if (k.empty()) return false;
    for (unsigned char c : k)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

// Reads errno as it is now: call it before close, unlink or anything else that may overwrite it.
std::string errnoText() {
    return std::strerror(errno);
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened as
// a folder.
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// mkdir -p
bool makeFolders(const std::string& dir, std::string& error) {
    if (dir.empty()) return true;
    std::string part;
    size_t i = 0;
    while (i <= dir.size()) {
        size_t next = dir.find('/', i);
        if (next == std::string::npos) next = dir.size();
        // Each part is a prefix from the start, not one name: "/a/b" yields "", "/a" and "/a/b",
        // and the empty one is skipped.
        part = dir.substr(0, next);
        i = next + 1;
        if (part.empty()) continue;
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot create folder " + part + ": " + errnoText();
            return false;
        }
    }
    // EEXIST above is also what mkdir reports when a plain file has the name, so the end result is
    // checked here. stat follows links, so a link to a folder is accepted.
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = dir + " is not a folder";
        return false;
    }
    return true;
}

// write may take fewer bytes than asked, so it is repeated from where it stopped; a signal's
// interruption is retried. On false, errno still tells why.
bool writeAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// Splits into lines; the text must end with a newline after "end".
bool parseStoreText(const std::string& text, StoreMap& out, std::string& why) {
    out.clear();
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        why = "bad header";
        return false;
    }
    bool ended = false;
    int lineNo = 1;
    while (std::getline(in, line)) {
        ++lineNo;
        // Even an empty line after "end" is refused.
        if (ended) {
            why = "text after the end line";
            return false;
        }
        if (line == "end") {
            ended = true;
            continue;
        }
        auto sp1 = line.find(' ');
        auto sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
        // Exactly two spaces, the first at index 1. For "b music 1" they are at 1 and 7, so the
        // key is the 5 characters from index 2 and the value starts at 8.
        if (sp1 != 1 || sp2 == std::string::npos || line.find(' ', sp2 + 1) != std::string::npos) {
            why = "bad line " + std::to_string(lineNo);
            return false;
        }
        char kind = line[0];
        std::string key = line.substr(2, sp2 - 2);
        std::string value = line.substr(sp2 + 1);
        // storeText() writes from a map, so a repeated key cannot come from a good file.
        if (!validKey(key) || out.count(key)) {
            why = "bad or repeated key on line " + std::to_string(lineNo);
            return false;
        }
        if (kind == 'b') {
            if (value != "0" && value != "1") {
                why = "bad boolean on line " + std::to_string(lineNo);
                return false;
            }
            out[key] = StoreValue{true, value == "1"};
        } else if (kind == 'i') {
            int v = 0;
            auto r = std::from_chars(value.data(), value.data() + value.size(), v);
            // from_chars stops at the first character that does not fit, so "12x" converts but
            // leaves the pointer short of the end and is refused. A number too large for int sets
            // ec.
            if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size()) {
                why = "bad integer on line " + std::to_string(lineNo);
                return false;
            }
            out[key] = StoreValue{false, v};
        } else {
            why = "bad line " + std::to_string(lineNo);
            return false;
        }
    }
    // getline returns "end" with or without its newline, so the last character is checked
    // separately to catch a file cut just before it.
    if (!ended || text.empty() || text.back() != '\n') {
        why = "no end line (the file is cut short)";
        return false;
    }
    return true;
}

std::string storeText(const StoreMap& values) {
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [k, v] : values)
        text += (v.isBool ? "b " : "i ") + k + " " + std::to_string(v.v) + "\n";
    text += "end\n";
    return text;
}

// Loading happens in the body because load() already uses the log and the fault hook.
FileStore::FileStore(std::string path, LogFn log, FaultFn fault)
    : path_(std::move(path)), log_(std::move(log)), fault_(std::move(fault)) {
    load();
}

// GCC 12 at -O3 reports a false -Wrestrict overlap inside std::string here.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
// A variable that is set but empty counts as unset, and XDG_DATA_HOME is used only when it is an
// absolute path. Without HOME the user's password entry is asked, then the current folder is
// taken.
std::string FileStore::dataDir(const std::string& override) {
    if (!override.empty()) return override;
    if (const char* d = std::getenv("HABITS_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        return std::string(x) + "/little-habits";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h)
        home = h;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    else
        home = ".";
    return home + "/.local/share/little-habits";
}
#pragma GCC diagnostic pop

// True also for a missing or corrupt file, with the map left empty. The map is cleared first, so a
// caller with unsaved changes must take them out before the call.
bool FileStore::load() {
    values_.clear();
    unread_ = false;
    // A read error is not damage: the file may be whole, so it is neither set aside nor
    // written over until it has been read.
    auto unreadable = [this](const std::string& what) {
        std::string e = errnoText();
        unread_ = true;
        if (log_)
            log_("Store " + path_ + ": " + what + " (" + e +
                 "); the file is left as it is, changes are kept until it can be read");
        return false;
    };
    std::string why;
    struct stat st {};
    bool looked = !failing("stat") && ::stat(path_.c_str(), &st) == 0;
    if (!looked) {
        // No file there (or no folder): nothing to keep.
        if (errno == ENOENT || errno == ENOTDIR) return true;
        // A loop of links will not go away by retrying, so it is handled as damage; other errors
        // leave the file alone.
        if (errno != ELOOP) return unreadable("cannot look at the file");
        why = "a loop of links";
    } else if (!S_ISREG(st.st_mode)) {
        // Checked before opening, since opening a pipe, for example, could block.
        why = "not a regular file";
    } else if (static_cast<uintmax_t>(st.st_size) > kMaxFileBytes) {
        why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    } else {
        int fd = failing("open") ? -1 : ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return unreadable("cannot open the file");
        std::string text;
        char buf[4096];
        for (;;) {
            ssize_t n = failing("read") ? -1 : ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // close may change errno, which unreadable() reads for its message.
                int e = errno;
                ::close(fd);
                errno = e;
                return unreadable("cannot read the file");
            }
            if (n == 0) break;
            text.append(buf, static_cast<size_t>(n));
            if (text.size() > kMaxFileBytes) { // it grew since it was looked at
                why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
                break;
            }
        }
        ::close(fd);
        // Parsed into a separate map, because a failed parse leaves the lines read so far in its
        // output.
        StoreMap parsed;
        if (why.empty() && parseStoreText(text, parsed, why)) {
            values_ = std::move(parsed);
            return true;
        }
    }
    // Keep the bad file for whoever wants to look, out of the way of the next flush. A
    // link to a bad file stays; its target is set aside beside it.
    std::string bad = looked && S_ISREG(st.st_mode) ? target() : path_;
    std::string aside = asideName(bad);
    bool moved = !aside.empty() && ::rename(bad.c_str(), aside.c_str()) == 0;
    if (log_)
        log_("Store " + path_ + " is corrupt (" + why + "); " +
             (moved ? "kept as " + aside : "could not move it aside (" + errnoText() + ")") +
             "; starting empty");
    // Corruption counts as loaded: unread_ stays false, so the next flush writes without trying to
    // read again.
    return true;
}

// Ends at the first name that is not a link, even one that does not exist yet.
std::string FileStore::target() const {
    std::string file = path_;
    // As many links as the system follows; a loop ends on one of its links.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat ls;
        if (::lstat(file.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode)) break;
        char to[4096];
        ssize_t n = ::readlink(file.c_str(), to, sizeof to);
        // readlink cuts a long target without an error, so a completely filled buffer is taken as
        // possibly cut and the walk stops at the link.
        if (n <= 0 || static_cast<size_t>(n) >= sizeof to) break;
        std::string next(to, static_cast<size_t>(n));
        // A relative target counts from the link's own folder: "/u/s" pointing to "d/s" becomes
        // "/u/d/s".
        file = next[0] == '/' ? next : folderOf(file) + "/" + next;
    }
    return file;
}

std::string FileStore::asideName(const std::string& file) {
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = file + ".corrupt-" + std::to_string(n);
        struct stat cs;
        // lstat, so that a link pointing nowhere still counts as a taken name.
        if (::lstat(candidate.c_str(), &cs) != 0) return candidate;
    }
    return {};
}

// Sets errno so that a simulated failure takes the same branches and messages as a real one.
bool FileStore::failing(const char* step) const {
    if (!fault_ || !fault_(step)) return false;
    errno = EIO;
    return true;
}

// The stored kind is not checked: an integer key reads as true when it is not 0.
bool FileStore::getBool(const std::string& key, bool fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second.v != 0;
}

int FileStore::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second.v;
}

void FileStore::setBool(const std::string& key, bool v) {
    if (!validKey(key)) {
        if (log_) log_("Store: refused key \"" + key + "\" (printable characters, no spaces)");
        return;
    }
    values_[key] = StoreValue{true, v ? 1 : 0};
}

void FileStore::setInt(const std::string& key, int v) {
    if (!validKey(key)) {
        if (log_) log_("Store: refused key \"" + key + "\" (printable characters, no spaces)");
        return;
    }
    values_[key] = StoreValue{false, v};
}

bool FileStore::flush() {
    auto fail = [this](const std::string& what) {
        if (log_) log_("Store " + path_ + ": flush failed: " + what);
        return false;
    };
    if (unread_) {
        // load() clears the map, so the changes are moved out first and then laid over what was
        // read. With "level 2" and "music 1" in the file and level set to 3 since, the result is
        // level 3 and music 1.
        StoreMap changes = std::move(values_);
        if (!load()) {
            // Put back for the next flush; unread_ is still set.
            values_ = std::move(changes);
            return fail("the file could not be read, so it is not written over");
        }
        for (auto& [k, v] : changes)
            values_[k] = v;
    }
    std::string error;
    if (!makeFolders(folderOf(path_), error)) return fail(error);
    // Through a link: the temp file beside its target, renamed over the target.
    const std::string file = target();
    // When the path is a link this can differ from the folder made above. It is the folder the
    // rename changes, so it is the one synced at the end.
    const std::string dir = folderOf(file);

    const std::string text = storeText(values_);
    // In the same folder as the file, since rename cannot cross file systems.
    std::string tmp = file + ".tmp";
    // A file left by an interrupted flush goes; anything else there (a link, a folder)
    // is damage: kept aside, never written through.
    struct stat ts;
    if (::lstat(tmp.c_str(), &ts) == 0) {
        if (S_ISREG(ts.st_mode)) {
            ::unlink(tmp.c_str());
        } else {
            std::string aside = asideName(file);
            if (aside.empty() || ::rename(tmp.c_str(), aside.c_str()) != 0)
                return fail(tmp + " is not a file and cannot be moved aside: " + errnoText());
            if (log_)
                log_("Store " + path_ + ": " + tmp + " was not a file (" +
                     (S_ISLNK(ts.st_mode) ? "a link" : "not a regular file") + "); kept as " +
                     aside);
        }
    }
    // O_EXCL makes the open fail if something has taken the name since the check above.
    int fd = failing("open-temp")
                 ? -1
                 : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + tmp + ": " + errnoText());
    bool written = !failing("write") && writeAll(fd, text);
    // Synced before the rename; otherwise a power cut could leave the new name on a file whose
    // data never reached the disk.
    if (!written || failing("fsync") || ::fsync(fd) != 0) {
        std::string e = errnoText();
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail("cannot write " + tmp + ": " + e);
    }
    // The real close comes before the fault hook here, so a simulated failure does not leak the
    // descriptor.
    if (::close(fd) != 0 || failing("close")) {
        std::string e = errnoText();
        ::unlink(tmp.c_str());
        return fail("cannot close " + tmp + ": " + e);
    }
    // The temp file stays behind on purpose; the next flush removes it.
    if (crashBeforeRename_) return false;
    if (failing("rename") || ::rename(tmp.c_str(), file.c_str()) != 0) {
        std::string e = errnoText();
        ::unlink(tmp.c_str());
        return fail("cannot replace the file: " + e);
    }
    // The new file is in place: the values are written whatever the folder sync says.
    auto warn = [this](const std::string& what) {
        if (log_) log_("Store " + path_ + ": written, but " + what);
        return true;
    };
    // Syncing the folder makes the rename itself last through a power cut.
    int dfd = failing("open-folder") ? -1 : ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return warn("cannot open folder " + dir + " to sync it: " + errnoText());
    int rc = failing("sync-folder") ? -1 : ::fsync(dfd);
    std::string e = errnoText();
    ::close(dfd);
    if (rc != 0) return warn("cannot sync folder " + dir + ": " + e);
    return true;
}

} // namespace eng
