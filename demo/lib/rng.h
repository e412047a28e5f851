#pragma once
// The generator's random numbers: std::mt19937 (whose output the standard fixes) with
// distributions of our own, so that one seed gives the same firm with any standard library.
#include <cstdint>
#include <random>
#include <vector>

namespace demo {

class Rng {
public:
    explicit Rng(std::uint32_t seed) : gen_(seed) {}

    std::uint32_t next() { return std::uint32_t(gen_()); }
    // A whole number from lo to hi, both included.
    int between(int lo, int hi)
    {
        if (hi <= lo)
            return lo;
        const std::uint64_t span = std::uint64_t(hi - lo) + 1;
        return lo + int((std::uint64_t(next()) * span) >> 32);
    }
    // A number in [0, 1).
    double unit() { return double(next()) / 4294967296.0; }
    bool chance(double p) { return unit() < p; }
    template <class T> const T &pick(const std::vector<T> &v) { return v[std::size_t(between(0, int(v.size()) - 1))]; }
    // An index chosen with the given weights.
    int weighted(const std::vector<int> &weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int r = between(0, total - 1);
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (r < weights[i])
                return int(i);
            r -= weights[i];
        }
        return int(weights.size()) - 1;
    }

private:
    std::mt19937 gen_;
};

} // namespace demo
