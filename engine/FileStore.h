#pragma once
// The key-value store as a file in the user's data folder.
//
// Format: a text file, first line "littlehabits-store 1", then one "b KEY 0|1" or
// "i KEY N" line per key, then "end". Keys are printable ASCII without spaces.
// flush() writes atomically: a temp file beside it, fsync, rename over the old file,
// fsync of the folder; a crash at any point leaves either the old or the new file. The
// temp file is created afresh, never through a link: a link or anything else but a
// file in its place is damage, set aside like a corrupt file. Once the new file is in
// place the flush counts as written, even if the folder cannot be synced (logged).
// A store file that is a symbolic link (settings kept elsewhere) is written through:
// the temp file goes beside the link's target and is renamed over the target.
// A corrupt file (it was read, but is not a store, or is over kMaxFileBytes) is logged,
// kept aside as "<file>.corrupt-<n>", and read as empty; the game goes on and the next
// flush writes a good file. A file that could not be read (stat, open or read failing:
// EIO, EMFILE...) is not damage: it is logged and left alone, changes are kept in
// memory, and each flush first tries to read it again, writing only once it was read
// (its keys under the changes made since).

#include "engine/Services.h"

#include <functional>
#include <map>
#include <string>

namespace eng {

struct StoreValue {
    bool isBool = false;
    int v = 0;
    bool operator==(const StoreValue&) const = default;
};
using StoreMap = std::map<std::string, StoreValue>;

// The file's text for `values` (keys must be valid), and back. parseStoreText is false,
// with the reason in `why`, unless `text` is one whole store file.
std::string storeText(const StoreMap& values);
bool parseStoreText(const std::string& text, StoreMap& out, std::string& why);

class FileStore : public Store {
  public:
    using LogFn = std::function<void(const std::string&)>;
    // Test hook: asked before each I/O step of a load ("stat", "open", "read") and of a
    // flush ("open-temp", "write", "fsync", "close", "rename", "open-folder",
    // "sync-folder"); true makes that step fail (EIO).
    using FaultFn = std::function<bool(const char* step)>;
    explicit FileStore(std::string path, LogFn log = {}, FaultFn fault = {});
    // A store file is three keys; anything this large was not written by us.
    static constexpr size_t kMaxFileBytes = 64 * 1024;
    // The data folder: `override` if given, else $HABITS_DATA_DIR, else
    // $XDG_DATA_HOME/little-habits, else ~/.local/share/little-habits.
    static std::string dataDir(const std::string& override = {});
    static constexpr const char* kFileName = "settings.store";

    bool getBool(const std::string& key, bool fallback = false) const override;
    int getInt(const std::string& key, int fallback = 0) const override;
    void setBool(const std::string& key, bool v) override;
    void setInt(const std::string& key, int v) override;
    bool flush() override;
    const std::string& path() const { return path_; }

    // Test hook: when set, flush stops after writing and syncing the temp file, before
    // the rename, as a crash there would.
    void setCrashBeforeRename(bool on) { crashBeforeRename_ = on; }
    // True while the file is there but could not be read: nothing is written over it.
    bool unread() const { return unread_; }
    void setFaultForTesting(FaultFn fn) { fault_ = std::move(fn); }

  private:
    // Reads the file into values_: false if it could not be read (unread_ is set).
    bool load();
    // The file a flush replaces: the store's path with its links followed.
    std::string target() const;
    // A free name "<file>.corrupt-<n>" to set damage aside under ("" if none is left).
    static std::string asideName(const std::string& file);
    bool failing(const char* step) const;
    std::string path_;
    LogFn log_;
    StoreMap values_; // while unread_: only the keys set since
    bool unread_ = false;
    bool crashBeforeRename_ = false;
    FaultFn fault_;
};

} // namespace eng
