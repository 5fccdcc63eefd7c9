#pragma once
// Small helpers shared by the service tests: a scratch folder and an event recorder.

#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Picture.h"
#include "engine/Services.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace svc {

// A fresh folder under the system's temp folder, removed with the object.
class ScratchDir {
  public:
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "habits-svc-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Do-nothing services with a resource folder that does not exist.
inline eng::Services quietServices() {
    eng::Services s;
    s.resourceDirs = {"/nonexistent"};
    return s;
}

// A solid RGBA image.
inline eng::Image solidImage(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    eng::Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = r;
        img.rgba[i + 1] = g;
        img.rgba[i + 2] = b;
        img.rgba[i + 3] = a;
    }
    return img;
}

inline eng::HttpRequest request(std::string url, std::string tag = {}) {
    eng::HttpRequest r;
    r.url = std::move(url);
    r.tag = std::move(tag);
    return r;
}

class RecordingSink : public eng::EventSink {
  public:
    void event(const eng::Json& ev) override { events.push_back(ev); }
    std::vector<eng::Json> events;
};

} // namespace svc
