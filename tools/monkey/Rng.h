// The monkey's own random source: one seed gives one run, on every machine and library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace monkey {

// A small seeded generator (SplitMix64). The standard library's distributions differ between
// implementations, so every draw the monkey makes is computed here from the raw 64-bit stream: the
// same seed gives the same choices wherever the monkey is built.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  // The next 64 raw bits.
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A whole number in 0..n-1 (n > 0).
  uint64_t below(uint64_t n) { return n == 0 ? 0 : next() % n; }
  // A whole number in lo..hi, both included.
  int64_t range(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(below(static_cast<uint64_t>(hi - lo) + 1));
  }
  // A real in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // A real in [lo, hi).
  double real(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // True with probability p.
  bool chance(double p) { return unit() < p; }
  // One element of a non-empty list.
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(below(items.size()))];
  }
  // The index drawn from a list of weights (not all zero).
  size_t weighted(const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) total += w;
    double r = unit() * total;
    for (size_t i = 0; i < weights.size(); ++i) {
      if (r < weights[i]) return i;
      r -= weights[i];
    }
    for (size_t i = weights.size(); i-- > 0;) {
      if (weights[i] > 0) return i;
    }
    return 0;
  }

  // A seed for an independent stream, derived from this seed and a name (a run's segment, a probe).
  static uint64_t derive(uint64_t seed, const std::string& name) {
    Rng mix(seed ^ 0x6A09E667F3BCC909ULL);
    uint64_t h = mix.next();
    for (unsigned char c : name) h = Rng(h ^ c).next();
    return h;
  }

 private:
  uint64_t state_;
};

}  // namespace monkey
