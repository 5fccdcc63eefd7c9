#pragma once
// Loudness of a mono sound: integrated loudness in LUFS (K-weighted, 400 ms blocks every
// 100 ms, gated at -70 LUFS and 10 LU below the ungated mean, as EBU R128 measures it) and
// the true peak in dBTP (the highest of the samples and of the signal between them, found
// by 4x oversampling). A sound shorter than one block is measured as one block of its own
// length. Silence reads as -inf for both.

#include <vector>

namespace loudness {

struct Reading {
    double lufs;     // integrated loudness
    double truePeak; // dBTP
};

Reading measure(const std::vector<float>& samples, int rate);

// Scales `samples` to `targetLufs`. Where that would put the true peak above `ceilingDbtp`,
// a look-ahead limiter lowers the gain around each such peak (5 ms on either side), and the
// overall gain is corrected again, a few rounds. Returns the final reading.
Reading normalise(std::vector<float>& samples, int rate, double targetLufs, double ceilingDbtp);

} // namespace loudness
