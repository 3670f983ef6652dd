// WAV reading and writing, the loop cut, the noise generator and loudness.
#include "score/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>

namespace score {

namespace {

// Reads a little-endian number from bytes.
uint32_t little(const std::string& bytes, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// Appends a little-endian number of n bytes.
void putLittle(std::string& out, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A small fast random source (xorshift32): the same seed gives the same noise on every machine.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
    if (state_ == 0) state_ = 1;
  }
  // The next value in [0, 1).
  double uniform() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 4294967296.0;
  }
  // The next value in [-1, 1).
  double signedUniform() { return uniform() * 2 - 1; }

 private:
  uint32_t state_;
};

// A second-order filter (the usual audio cookbook low and high passes, Q = 1/sqrt 2).
class Biquad {
 public:
  // A low pass (high = false) or high pass at hz.
  Biquad(double hz, bool high, int rate) {
    const double w = 2 * std::numbers::pi * hz / rate;
    const double q = 1 / std::numbers::sqrt2;
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    const double k = high ? (1 + c) / 2 : (1 - c) / 2;
    b0_ = k / a0;
    b1_ = (high ? -(1 + c) : (1 - c)) / a0;
    b2_ = k / a0;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
  }
  // Filters one sample.
  double operator()(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_, b1_, b2_, a1_, a2_;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// The filters of one side of a noise layer: two stages of each pass it names, so the edges are soft.
class LayerFilter {
 public:
  LayerFilter(const NoiseLayer& layer, int rate) {
    for (int i = 0; i < 2; ++i) {
      if (layer.highpass > 0) stages_.emplace_back(layer.highpass, true, rate);
      if (layer.lowpass > 0) stages_.emplace_back(layer.lowpass, false, rate);
    }
  }
  // Filters one sample through every stage.
  double operator()(double x) {
    for (Biquad& b : stages_) x = b(x);
    return x;
  }

 private:
  std::vector<Biquad> stages_;
};

// A period for a slow swell that fits a whole number of times into the loop, so the swell loops too.
double loopingPeriod(double wanted, double loopSeconds) {
  const double times = std::max(1.0, std::round(loopSeconds / wanted));
  return loopSeconds / times;
}

}  // namespace

Audio readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AudioError(path + ": cannot be read");
  std::ostringstream all;
  all << in.rdbuf();
  const std::string bytes = all.str();
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    throw AudioError(path + ": not a WAV file");
  }
  int format = 0, channels = 0, bits = 0;
  Audio audio;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const size_t size = little(bytes, at + 4, 4);
    const size_t body = at + 8;
    if (body + size > bytes.size()) throw AudioError(path + ": chunk " + id + " runs past the end");
    if (id == "fmt ") {
      if (size < 16) throw AudioError(path + ": short fmt chunk");
      format = static_cast<int>(little(bytes, body, 2));
      channels = static_cast<int>(little(bytes, body + 2, 2));
      audio.rate = static_cast<int>(little(bytes, body + 4, 4));
      bits = static_cast<int>(little(bytes, body + 14, 2));
      if (format == 0xFFFE && size >= 26) format = static_cast<int>(little(bytes, body + 24, 2));
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) throw AudioError(path + ": data before fmt");
      const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
      if (!pcm16 && !float32) throw AudioError(path + ": only 16-bit PCM or 32-bit float samples are read");
      if (channels != 1 && channels != 2) throw AudioError(path + ": only mono or stereo is read");
      const size_t width = bits / 8, count = size / width;
      audio.samples.reserve(count / channels * 2);
      for (size_t i = 0; i < count; ++i) {
        float v = 0;
        if (pcm16) {
          v = static_cast<float>(static_cast<int16_t>(little(bytes, body + i * 2, 2))) / 32768.0f;
        } else {
          const uint32_t raw = little(bytes, body + i * 4, 4);
          std::memcpy(&v, &raw, 4);
        }
        audio.samples.push_back(v);
        if (channels == 1) audio.samples.push_back(v);
      }
      return audio;
    }
    at = body + size + (size & 1);
  }
  throw AudioError(path + ": no data chunk");
}

void writeWav(const std::string& path, const Audio& audio) {
  std::string out = "RIFF";
  const auto dataBytes = static_cast<uint32_t>(audio.samples.size() * 2);
  putLittle(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  putLittle(out, 16, 4);
  putLittle(out, 1, 2);  // PCM
  putLittle(out, 2, 2);  // stereo
  putLittle(out, static_cast<uint32_t>(audio.rate), 4);
  putLittle(out, static_cast<uint32_t>(audio.rate) * 4, 4);
  putLittle(out, 4, 2);
  putLittle(out, 16, 2);
  out += "data";
  putLittle(out, dataBytes, 4);
  out.reserve(out.size() + dataBytes);
  for (float v : audio.samples) {
    const long s = std::clamp(std::lround(static_cast<double>(v) * 32768.0), -32768L, 32767L);
    putLittle(out, static_cast<uint32_t>(static_cast<int16_t>(s)), 2);
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!file) throw AudioError(path + ": cannot be written");
}

Audio loopOfRender(const Audio& render, int64_t loopFrames, int64_t crossfadeFrames) {
  if (loopFrames <= 0 || render.frames() < 2 * loopFrames) {
    throw std::invalid_argument("the render holds " + std::to_string(render.frames()) +
                                " frames, fewer than two passes of " + std::to_string(loopFrames));
  }
  crossfadeFrames = std::clamp<int64_t>(crossfadeFrames, 0, loopFrames);
  Audio loop;
  loop.rate = render.rate;
  const auto first = render.samples.begin() + 2 * loopFrames;
  loop.samples.assign(first, first + 2 * loopFrames);
  // Over the last frames, fade from the second pass's end to the first pass's end: the first pass's
  // last frame is followed, in the render itself, by the second pass's first, so the seam is a step
  // the instruments made, not one the cut made.
  for (int64_t i = loopFrames - crossfadeFrames; i < loopFrames; ++i) {
    const double t = (static_cast<double>(i - (loopFrames - crossfadeFrames)) + 0.5) / crossfadeFrames;
    const double w = 0.5 - 0.5 * std::cos(std::numbers::pi * t);
    for (int c = 0; c < 2; ++c) {
      const size_t at = static_cast<size_t>(i * 2 + c);
      loop.samples[at] = static_cast<float>(loop.samples[at] * (1 - w) + render.samples[at] * w);
    }
  }
  return loop;
}

Audio renderNoise(const Score& piece) {
  const int rate = kSampleRate;
  const int64_t loop = piece.loopFrames();
  const auto fade = std::min<int64_t>(std::llround(piece.crossfadeSeconds * rate), loop / 2);
  const int64_t warm = rate / 2;  // settles the filters before the first frame kept
  const int64_t total = loop + fade;
  std::vector<double> mix(static_cast<size_t>(total) * 2, 0.0);
  const double loopSeconds = static_cast<double>(loop) / rate;

  for (size_t n = 0; n < piece.noise.size(); ++n) {
    const NoiseLayer& layer = piece.noise[n];
    Random random(piece.seed * 7919u + static_cast<uint32_t>(n) * 104729u + 1u);
    LayerFilter left(layer, rate), right(layer, rate);
    const double period = layer.swell > 0 ? loopingPeriod(layer.swell, loopSeconds) : 0;
    const double phase = random.uniform() * 2 * std::numbers::pi;
    // Drops: each a short burst of noise that dies away, somewhere between the two sides.
    double dropLeft = 0, dropRight = 0, dropLevel = 0, dropDecay = 0;
    for (int64_t i = -warm; i < total; ++i) {
      double inLeft = 0, inRight = 0;
      if (layer.drops > 0) {
        if (random.uniform() < layer.drops / rate) {
          const double pan = random.uniform();
          dropLevel = 0.3 + 0.7 * random.uniform();
          dropLeft = std::sqrt(1 - pan);
          dropRight = std::sqrt(pan);
          dropDecay = std::exp(-1.0 / (rate * (0.004 + 0.018 * random.uniform())));
        }
        const double burst = random.signedUniform() * dropLevel;
        inLeft = burst * dropLeft;
        inRight = burst * dropRight;
        dropLevel *= dropDecay;
      } else {
        inLeft = random.signedUniform();
        inRight = random.signedUniform();
      }
      double gain = layer.gain;
      if (period > 0) {
        const double t = static_cast<double>(i) / rate;
        gain *= 1 + 0.3 * std::sin(2 * std::numbers::pi * t / period + phase);
      }
      const double l = left(inLeft) * gain, r = right(inRight) * gain;
      if (i < 0) continue;
      mix[static_cast<size_t>(i) * 2] += l;
      mix[static_cast<size_t>(i) * 2 + 1] += r;
    }
  }

  Audio out;
  out.rate = rate;
  out.samples.resize(static_cast<size_t>(loop) * 2);
  for (int64_t i = 0; i < loop; ++i) {
    for (int c = 0; c < 2; ++c) {
      out.samples[static_cast<size_t>(i * 2 + c)] = static_cast<float>(mix[static_cast<size_t>(i * 2 + c)]);
    }
  }
  // The sound that follows the loop's end fades out over the loop's start while the start fades in:
  // the first frame is then the one that followed the last, and noise of equal power keeps its level.
  for (int64_t i = 0; i < fade; ++i) {
    const double t = (static_cast<double>(i) + 0.5) / static_cast<double>(fade);
    const double in = std::sin(std::numbers::pi / 2 * t), after = std::cos(std::numbers::pi / 2 * t);
    for (int c = 0; c < 2; ++c) {
      const auto at = static_cast<size_t>(i * 2 + c), past = static_cast<size_t>((loop + i) * 2 + c);
      out.samples[at] = static_cast<float>(mix[at] * in + mix[past] * after);
    }
  }
  return out;
}

double setLevel(Audio& audio, double rmsDb, double peakLimit) {
  double sum = 0, peak = 0;
  for (float v : audio.samples) {
    sum += static_cast<double>(v) * v;
    peak = std::max(peak, static_cast<double>(std::fabs(v)));
  }
  if (audio.samples.empty() || sum <= 0) return 1;
  const double rms = std::sqrt(sum / static_cast<double>(audio.samples.size()));
  double gain = std::pow(10.0, rmsDb / 20) / rms;
  if (peak * gain > peakLimit) gain = peakLimit / peak;
  for (float& v : audio.samples) v = static_cast<float>(v * gain);
  return gain;
}

std::vector<double> rmsPerSecond(const Audio& audio) {
  std::vector<double> levels;
  const int64_t frames = audio.frames();
  for (int64_t from = 0; from < frames; from += audio.rate) {
    const int64_t to = std::min<int64_t>(frames, from + audio.rate);
    double sum = 0;
    for (int64_t i = from * 2; i < to * 2; ++i)
      sum += static_cast<double>(audio.samples[i]) * audio.samples[i];
    const double rms = std::sqrt(sum / static_cast<double>((to - from) * 2));
    levels.push_back(rms > 0 ? 20 * std::log10(rms) : -200);
  }
  return levels;
}

}  // namespace score
