#include "engine/DecodeAhead.h"

namespace eng {

DecodeAhead::DecodeAhead(Post post) : post_(std::move(post)) {
    worker_ = std::thread([this] { run(); });
}

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        // The destructor runs on the engine thread: what never got decoded is let go.
        for (const Job& job : jobs_)
            if (auto p = job.picture.lock()) p->setDecodingAhead(false);
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void DecodeAhead::add(const PicturePtr& picture) {
    if (!picture || picture->path().empty() || picture->isPlaceholder()) return;
    picture->setDecodingAhead(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({picture, picture->path()});
    }
    wake_.notify_one();
}

void DecodeAhead::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return stop_ || (jobs_.empty() && !busy_); });
}

void DecodeAhead::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) break;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        // A picture dropped meanwhile (its screen went), or drawn and so decoded already,
        // is not worth decoding.
        // The picture is held while it is decoded: a draw meanwhile waits for these pixels.
        if (auto p = job.picture.lock(); p && p->claimDecode()) {
            Image img;
            bool ok = decodePng(job.path, img);
            p->handDecoded(std::move(img), ok);
        }
        // Whatever came of it, the picture is let go on the engine thread; one drawn
        // meanwhile decoded itself (or took the pixels) and is let go by this too.
        post_([picture = std::move(job.picture)] {
            if (auto p = picture.lock()) {
                p->setDecodingAhead(false);
                p->takeDecoded();
            }
        });
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

} // namespace eng
