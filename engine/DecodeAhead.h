#pragma once
// Decodes pictures on a thread of its own, ahead of their first draw, so that a new
// screen's pictures are ready while it is built or fades in and no frame waits for them.
//
// The worker claims a picture's decoding (a picture drawn first decodes itself and is
// skipped) and holds it while it decodes the file; a picture drawn meanwhile waits for the
// worker's pixels instead of reading the file again. Results come back through `post` (the
// engine runs posted tasks at the start of a frame, on its own thread), where each is
// handed to its picture if the picture still lives and has never held pixels; a picture
// drawn before the worker reaches it decodes itself. Owned by Resources.

#include "engine/Picture.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace eng {

class DecodeAhead {
  public:
    using Post = std::function<void(std::function<void()>)>;
    explicit DecodeAhead(Post post);
    // Drops what still waits and joins the worker.
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Queues `picture` (engine thread). Pictures without a file are ignored.
    void add(const PicturePtr& picture);
    // Blocks until every queued picture is decoded and posted (tests and benchmarks).
    void finish();

  private:
    struct Job {
        std::weak_ptr<const Picture> picture;
        std::string path;
    };
    void run();

    Post post_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool busy_ = false, stop_ = false;
    std::thread worker_;
};

} // namespace eng
