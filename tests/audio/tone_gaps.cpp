// Counts the dropouts and clicks in a recording of a pure tone:
//   tone_gaps FILE.raw RATE FREQUENCY [SECONDS]
// FILE.raw holds signed 16-bit little-endian mono samples. Each sample of a
// clean sine follows from the two before it, x[n] = 2 cos(w) x[n-1] - x[n-2];
// inside the loud part every residual above 6% of the tone's amplitude is a
// fault (a clean 16-bit recording stays below 0.5%, an 8-bit tone below 3%;
// one sample lost or repeated at 22,050 Hz leaves about 12%), and faults closer than 20 ms together
// count as one. Prints
//   faults N loud SECONDS amplitude A
// and the time of each fault. Given SECONDS, a loud part that is not that
// long (within 30 ms) is a fault too: pieces lost or repeated. Exits 0 when there are none, 1 when
// there are, 2 when the recording holds no tone at all.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<double> ReadSamples(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<double> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto lo = static_cast<std::uint8_t>(bytes[2 * i]);
        const auto hi = static_cast<std::uint8_t>(bytes[2 * i + 1]);
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: tone_gaps FILE.raw RATE FREQUENCY [SECONDS]\n");
        return 2;
    }
    const std::vector<double> x = ReadSamples(argv[1]);
    const double rate = std::atof(argv[2]);
    const double frequency = std::atof(argv[3]);
    const auto period = static_cast<std::size_t>(std::ceil(rate / frequency));
    if (rate <= 0 || frequency <= 0 || x.size() < 4 * period) {
        std::printf("faults 0 loud 0 amplitude 0\n");
        return 2;
    }

    // The peak of each period-long window; the tone's amplitude is the median
    // of the windows that hold sound.
    std::vector<double> peaks;
    for (std::size_t start = 0; start + period <= x.size(); start += period) {
        double peak = 0;
        for (std::size_t i = start; i < start + period; ++i) {
            peak = std::max(peak, std::abs(x[i]));
        }
        peaks.push_back(peak);
    }
    std::vector<double> sounding;
    const double loudest = *std::max_element(peaks.begin(), peaks.end());
    std::copy_if(peaks.begin(), peaks.end(), std::back_inserter(sounding),
                 [&](double p) { return p > loudest / 4; });
    if (loudest < 300 || sounding.empty()) {
        std::printf("faults 0 loud 0 amplitude %.0f\n", loudest);
        return 2;
    }
    std::nth_element(sounding.begin(), sounding.begin() + sounding.size() / 2, sounding.end());
    const double amplitude = sounding[sounding.size() / 2];

    // The loud part: from the first to the last window at half the amplitude or
    // more, less 10 ms at each end where the resampler settles.
    std::size_t first = peaks.size(), last = 0;
    for (std::size_t w = 0; w < peaks.size(); ++w) {
        if (peaks[w] >= amplitude / 2) {
            first = std::min(first, w);
            last = w;
        }
    }
    const auto margin = static_cast<std::size_t>(0.010 * rate);
    const std::size_t from = std::max<std::size_t>(first * period + margin, 2);
    const std::size_t to = (last + 1) * period > margin ? (last + 1) * period - margin : 0;

    const double c = 2 * std::cos(2 * 3.141592653589793 * frequency / rate);
    const double limit = 0.06 * amplitude;
    const auto merge = static_cast<std::size_t>(0.020 * rate);
    int faults = 0;
    std::size_t lastFault = 0;
    bool any = false;
    std::vector<double> at;
    for (std::size_t n = from; n < to; ++n) {
        const double residual = std::abs(x[n] - (c * x[n - 1] - x[n - 2]));
        // A stretch of silence predicts itself; its edges are caught above,
        // and a quiet window inside the loud part is a fault of its own.
        const bool quiet = n % period == 0 && peaks[n / period] < amplitude / 2;
        if (residual > limit || quiet) {
            if (!any || n - lastFault > merge) {
                ++faults;
                at.push_back(n / rate);
            }
            any = true;
            lastFault = n;
        }
    }
    // How long the tone sounds: first to last sample at half its amplitude.
    std::size_t onset = x.size(), offset = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        if (std::abs(x[n]) >= amplitude / 2) {
            onset = std::min(onset, n);
            offset = n;
        }
    }
    const double loud = (offset - onset + 1) / rate;
    const bool wrongLength = argc == 5 && std::abs(loud - std::atof(argv[4])) > 0.030;
    std::printf("faults %d loud %.3f amplitude %.0f\n", faults + wrongLength, loud, amplitude);
    if (wrongLength) {
        std::printf("  the tone lasts %.3f s, not %s s\n", loud, argv[4]);
    }
    for (double t : at) {
        std::printf("  at %.3f s\n", t);
    }
    return faults == 0 && !wrongLength ? 0 : 1;
}
