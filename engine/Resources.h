#pragma once
// Finding resource files by name, and the picture cache.
//
// A name is looked up in each search folder in turn; the first folder holding it wins,
// so real art in an override folder replaces the generated stand-ins name by name.
// Names are plain file names: anything with a path separator or ".." is refused.
//
// The folders are the game's installed files and do not change under it. A folder may
// hold "picture_sizes.txt", written by the asset generator beside its pictures: a line
// "NAME WIDTH HEIGHT" per picture. A picture it lists is taken to be there at that size,
// and no file is opened until it is drawn (a picture drawn at another size, or missing,
// is logged then); other names are looked for in it file by file. A folder without one
// is listed once, at its first lookup (a name the listing lacks is still looked for at
// the end, so a file that came later is found).

#include "engine/DecodeAhead.h"
#include "engine/Picture.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

struct ParticleDescription; // a particle description file as its reader made it

class Resources {
  public:
    // `log` receives one line per missing name (first time only).
    explicit Resources(std::vector<std::string> searchDirs,
                       std::function<void(const std::string&)> log = {});
    // The folders a program running from `programDir` searches, for it to pass in:
    // $HABITS_ART_DIR and $HABITS_ASSET_DIR when set, then those of <programDir>/art and
    // <programDir>/assets (a build tree links them there) and
    // share/little-habits beside the program's folder (an installed game: bin/ and
    // share/ under one prefix) that exist.
    static std::vector<std::string> besideProgram(const std::string& programDir);
    // The folder holding the running program, or "" where the system does not say.
    static std::string programDir();
    const std::vector<std::string>& searchDirs() const { return dirs_; }

    // Full path of `name`, or "" if no folder has it (logs once per missing name).
    std::string resolve(std::string_view name, std::string_view kind = "file");
    // Full path without logging.
    std::string find(std::string_view name) const;
    // The named picture; a visible placeholder (64x64 checker) when it is missing.
    PicturePtr picture(std::string_view name);
    // From now on, each new picture is decoded on a worker thread ahead of its first draw;
    // results are handed back through `post` (Engine::post). For drawing backends: a
    // headless game never needs the pixels.
    void decodeAhead(DecodeAhead::Post post);
    // Blocks until the worker has decoded and posted what it was given (tests, benchmarks).
    void finishDecoding();
    // Forgets cached pictures that nothing else holds any more (a screen has gone);
    // returns how many. Asking for one again reads it afresh.
    size_t dropUnused();
    size_t cachedPictures() const { return pictures_.size(); }
    // The file's whole contents, or nullopt when missing, unreadable or over `maxBytes`
    // (logged; a file over the cap is not read).
    static constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;
    std::optional<std::string> readFile(std::string_view name, std::string_view kind = "file",
                                        size_t maxBytes = kMaxFileBytes);
    // Names that were asked for and not found.
    const std::set<std::string>& missing() const { return missing_; }
    // The particle description `name` as `parse` makes it of the file's contents. A file
    // read once is kept parsed for the life of these resources, as where each picture lies
    // and its size are: the resource folders are the game's installed files and do not
    // change under it, so building a screen again neither reads nor parses its
    // descriptions. A missing or unreadable file is kept as nothing: it is looked for (and
    // logged) again each time, nullptr.
    std::shared_ptr<const ParticleDescription> particleDescription(
        std::string_view name,
        const std::function<std::shared_ptr<const ParticleDescription>(const std::string&)>& parse);

  private:
    std::vector<std::string> dirs_;
    std::function<void(const std::string&)> log_;
    // Looked up by the name as given, without a string made for it.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class T> using ByName = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;
    ByName<PicturePtr> pictures_;
    // Where each picture asked for was found and its size (width 0: missing or not a
    // PNG), so a picture dropped and asked for again costs no file access.
    struct PictureFile {
        std::string path;
        int width = 0, height = 0;
    };
    ByName<PictureFile> pictureFiles_;
    ByName<std::shared_ptr<const ParticleDescription>> particleDescriptions_;
    std::unique_ptr<DecodeAhead> ahead_;
    std::set<std::string> missing_;

    // What one search folder holds, read at its first lookup: the pictures and sizes its
    // picture_sizes.txt gives, or else the names it held then (true: a regular file).
    struct Folder {
        bool read = false, listsPictures = false;
        std::string list;            // its picture_sizes.txt
        std::vector<uint32_t> lines; // where each line of it starts, by name
        std::unordered_map<std::string, bool, NameHash, std::equal_to<>> files;
    };
    // The line of `f`'s list for `name`, or null.
    static const char* listedLine(const Folder& f, std::string_view name);
    // The size `f`'s list gives `name`; false (logged) when its line gives none.
    bool listedSize(const Folder& f, std::string_view name, int& w, int& h) const;
    mutable std::vector<Folder> folders_; // one per search folder
    const Folder& folder(size_t i) const;
    // The path of `name` in the first folder holding it ("" if none), and that folder.
    std::string locate(std::string_view name, const Folder** where) const;
    std::string resolveIn(std::string_view name, std::string_view kind, const Folder** where);
};

} // namespace eng
