// loudness RATE [TARGET_LUFS CEILING_DBTP] < samples: reads raw mono 32-bit float samples at
// RATE Hz from standard input. With RATE alone, prints "<integrated LUFS> <true peak dBTP>";
// with a target and a ceiling, writes the normalised samples to standard output and prints
// the reading of the result on standard error (see Loudness.h).

#include "tools/loudness/Loudness.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    int rate = argc == 2 || argc == 4 ? std::atoi(argv[1]) : 0;
    if (rate <= 0) {
        std::fprintf(stderr, "usage: loudness RATE [TARGET_LUFS CEILING_DBTP] < mono-f32\n");
        return 2;
    }
    std::vector<float> samples;
    float buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, sizeof(float), 4096, stdin)) > 0)
        samples.insert(samples.end(), buf, buf + n);
    if (argc == 2) {
        loudness::Reading r = loudness::measure(samples, rate);
        std::printf("%.2f %.2f\n", r.lufs, r.truePeak);
        return 0;
    }
    loudness::Reading r =
        loudness::normalise(samples, rate, std::atof(argv[2]), std::atof(argv[3]));
    if (std::fwrite(samples.data(), sizeof(float), samples.size(), stdout) != samples.size())
        return 1;
    std::fprintf(stderr, "%.2f %.2f\n", r.lufs, r.truePeak);
    return 0;
}
