// Recipe synthesiser: reads a sound-effect or music recipe, checks every field, and renders its
// notes (oscillator, ADSR envelope, pitch glide, vibrato, two-pole low-pass) into 16-bit PCM.
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <sstream>
#include <utility>

namespace engine {
namespace {

using nlohmann::json;

constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 192000;
constexpr std::size_t kMaxVoices = 256;   // per effect recipe
constexpr std::size_t kMaxNotes = 20000;  // per music recipe, all tracks together
// Total sounding time of all notes of one recipe, in seconds: bounds the rendering work of a bad
// recipe (the shipped music loops use under 200 s).
constexpr double kMaxVoiceSeconds = 3000.0;
constexpr double kMaxSegmentSeconds = 30.0;  // longest attack, decay, release or glide
constexpr double kMaxFrequency = 20000.0;    // Hz, the top of hearing
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// ---------------------------------------------------------------------------------------------
// Recipe data

enum class Wave { kSine, kSquare, kTriangle, kSaw, kNoise };

// How a note sounds; shared by effect voices and music instruments.
struct Timbre {
  Wave wave = Wave::kSine;
  double duty = 0.5;          // square waves: fraction of the period spent high
  double attack = 0.005;      // seconds from silence to full level
  double decay = 0.05;        // seconds from full level down to the sustain level
  double sustain = 0.7;       // level held while the note is on, 0 ... 1
  double release = 0.05;      // seconds from the level at note-off down to silence
  double volume = 0.5;        // linear gain of the note
  double lowpass = 0.0;       // cut-off in Hz at note start; 0 leaves the sound unfiltered
  double lowpassEnd = 0.0;    // cut-off in Hz at the end of the release; 0 keeps `lowpass`
  double vibratoRate = 0.0;   // Hz
  double vibratoDepth = 0.0;  // semitones either side
  double vibratoDelay = 0.0;  // seconds before the vibrato starts
  double glide = 1.0;         // music: end frequency as a multiple of the note's frequency
  double gate = 1.0;          // music: fraction of the note's length that it is held
};

// One sounding note, in seconds and Hz. A frequency of 0 on a noise note means white noise.
struct Note {
  Timbre timbre;
  double freq = 0.0;
  double freqEnd = 0.0;
  double glideTime = 0.0;
  double start = 0.0;
  double hold = 0.0;  // time until note-off; the release follows
  uint32_t seed = 1;
};

// ---------------------------------------------------------------------------------------------
// Field reading with error paths

// Reads the fields of one JSON object. The first problem found is kept in `error` with the
// field's path; later reads then return their defaults, so callers check the error once at the end.
class Fields {
 public:
  Fields(const json& object, std::string path, std::string& error)
      : object_(object), path_(std::move(path)), error_(error) {
    if (error_.empty() && !object_.is_object()) error_ = Name("") + "must be an object";
  }

  std::string Path(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
  bool Has(const char* key) const { return object_.is_object() && object_.contains(key); }
  const json& Get(const char* key) const { return object_.at(key); }
  bool Failed() const { return !error_.empty(); }

  // The fields of the object stored under `key`; reported against the same error.
  Fields Child(const char* key) const { return Fields(Get(key), Path(key), error_); }
  Fields Child(const json& value, const std::string& path) const {
    return Fields(value, path, error_);
  }

  void Fail(const char* key, const std::string& message) {
    if (error_.empty()) error_ = Name(key) + message;
  }

  // An optional number in [min, max]; `fallback` when absent.
  double Number(const char* key, double fallback, double min, double max) {
    if (Failed() || !Has(key)) return fallback;
    const json& value = Get(key);
    if (!value.is_number()) {
      Fail(key, "must be a number");
      return fallback;
    }
    const double number = value.get<double>();
    if (!std::isfinite(number) || number < min || number > max) {
      std::ostringstream range;
      range << "must be a number from " << min << " to " << max;
      Fail(key, range.str());
      return fallback;
    }
    return number;
  }

  double RequiredNumber(const char* key, double min, double max) {
    if (!Failed() && !Has(key)) Fail(key, "is missing");
    return Number(key, min, min, max);
  }

  // An optional text; `fallback` when absent.
  std::string Text(const char* key, const std::string& fallback) {
    if (Failed() || !Has(key)) return fallback;
    if (!Get(key).is_string()) {
      Fail(key, "must be a text");
      return fallback;
    }
    return Get(key).get<std::string>();
  }

  // Refuses any key not in `allowed`, so a misspelt field is reported instead of ignored.
  void OnlyKeys(std::initializer_list<const char*> allowed) {
    if (Failed()) return;
    for (const auto& item : object_.items()) {
      const bool known = std::any_of(allowed.begin(), allowed.end(),
                                     [&](const char* name) { return item.key() == name; });
      if (!known) {
        Fail(item.key().c_str(), "is not a known field");
        return;
      }
    }
  }

 private:
  std::string Name(const char* key) const {
    const std::string path = *key ? Path(key) : path_;
    return path.empty() ? std::string("recipe: ") : path + ": ";
  }

  const json& object_;
  std::string path_;
  std::string& error_;
};

std::string Indexed(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// Reads the timbre fields shared by effect voices and music instruments.
Timbre ReadTimbre(Fields& fields, int sampleRate) {
  Timbre t;
  static constexpr std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::kSine},
                                                            {"square", Wave::kSquare},
                                                            {"triangle", Wave::kTriangle},
                                                            {"saw", Wave::kSaw},
                                                            {"noise", Wave::kNoise}};
  if (!fields.Failed() && !fields.Has("wave")) fields.Fail("wave", "is missing");
  const std::string wave = fields.Text("wave", "sine");
  const auto* found = std::find_if(std::begin(kWaves), std::end(kWaves),
                                   [&](const auto& entry) { return wave == entry.first; });
  if (found == std::end(kWaves)) {
    fields.Fail("wave", "must be sine, square, triangle, saw or noise, not \"" + wave + "\"");
  } else {
    t.wave = found->second;
  }

  t.duty = fields.Number("duty", t.duty, 0.05, 0.95);
  t.attack = fields.Number("attack", t.attack, 0.0, kMaxSegmentSeconds);
  t.decay = fields.Number("decay", t.decay, 0.0, kMaxSegmentSeconds);
  t.sustain = fields.Number("sustain", t.sustain, 0.0, 1.0);
  t.release = fields.Number("release", t.release, 0.0, kMaxSegmentSeconds);
  t.volume = fields.Number("volume", t.volume, 0.0, 4.0);
  t.lowpass = fields.Number("lowpass", 0.0, 10.0, 100000.0);
  t.lowpassEnd = fields.Number("lowpassEnd", 0.0, 10.0, 100000.0);
  if (fields.Has("lowpassEnd") && !fields.Has("lowpass"))
    fields.Fail("lowpassEnd", "needs lowpass");
  // A cut-off at or above the band edge filters nothing audible; clamping keeps the filter stable.
  const double nyquist = sampleRate / 2.0;
  t.lowpass = std::min(t.lowpass, nyquist);
  t.lowpassEnd = std::min(t.lowpassEnd, nyquist);

  if (!fields.Failed() && fields.Has("vibrato")) {
    Fields vibrato = fields.Child("vibrato");
    vibrato.OnlyKeys({"rate", "depth", "delay"});
    t.vibratoRate = vibrato.RequiredNumber("rate", 0.0, 50.0);
    t.vibratoDepth = vibrato.RequiredNumber("depth", 0.0, 12.0);
    t.vibratoDelay = vibrato.Number("delay", 0.0, 0.0, kMaxSegmentSeconds);
  }
  return t;
}

// A frequency given either as "freq" (Hz) or as "note" (pitch name); `noteKey` names the latter.
// The range does not depend on the sample rate, so a recipe is valid at every rate; pitches above
// the band edge are clamped when rendering.
double ReadFrequency(Fields& fields, const char* freqKey, const char* noteKey) {
  if (fields.Failed()) return 0.0;
  if (fields.Has(freqKey) && fields.Has(noteKey)) {
    fields.Fail(noteKey, std::string("cannot be given together with ") + freqKey);
    return 0.0;
  }
  if (fields.Has(noteKey)) {
    const std::string name = fields.Text(noteKey, "");
    const double freq = PitchFrequency(name);
    if (!fields.Failed() && freq <= 0.0) fields.Fail(noteKey, "\"" + name + "\" is not a pitch");
    return std::max(freq, 0.0);
  }
  return fields.Number(freqKey, 0.0, 1.0, kMaxFrequency);
}

constexpr std::initializer_list<const char*> kVoiceKeys = {
    "wave",    "duty",    "attack",     "decay",   "sustain",  "release",
    "volume",  "lowpass", "lowpassEnd", "vibrato", "freq",     "note",
    "freqEnd", "noteEnd", "glideTime",  "start",   "duration", "comment"};

constexpr std::initializer_list<const char*> kInstrumentKeys = {
    "wave",    "duty",       "attack",  "decay", "sustain", "release", "volume",
    "lowpass", "lowpassEnd", "vibrato", "glide", "gate",    "comment"};

// One voice of an effect recipe.
Note ReadVoice(Fields& fields, int sampleRate, uint32_t seed) {
  fields.OnlyKeys(kVoiceKeys);
  Note note;
  note.timbre = ReadTimbre(fields, sampleRate);
  note.freq = ReadFrequency(fields, "freq", "note");
  if (!fields.Failed() && note.freq <= 0.0 && note.timbre.wave != Wave::kNoise) {
    fields.Fail("freq", "is missing (give freq or note)");
  }
  const double freqEnd = ReadFrequency(fields, "freqEnd", "noteEnd");
  if (!fields.Failed() && freqEnd > 0.0 && note.freq <= 0.0) {
    fields.Fail(fields.Has("freqEnd") ? "freqEnd" : "noteEnd", "needs a start frequency");
  }
  note.freqEnd = freqEnd > 0.0 ? freqEnd : note.freq;
  note.start = fields.Number("start", 0.0, 0.0, kSynthMaxSeconds);
  note.hold = fields.RequiredNumber("duration", 0.0, kSynthMaxSeconds);
  if (!fields.Failed() && note.hold <= 0.0) fields.Fail("duration", "must be above 0");
  note.glideTime = fields.Number("glideTime", note.hold, 0.001, kMaxSegmentSeconds);
  fields.Text("comment", "");
  note.seed = seed;
  return note;
}

// Seeds for noise, mixed from the recipe seed and the note's place so that every note has its
// own, repeatable noise.
uint32_t MixSeed(uint32_t a, uint32_t b) {
  uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u);
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  return x | 1u;
}

// ---------------------------------------------------------------------------------------------
// Music sequences

// A parsed sequence token: pitches (empty for a rest, {0} for a noise hit) and length in beats.
struct Step {
  std::vector<double> freqs;
  double beats = 0.0;
};

// Parses "C4:1 E4+G4:0.5 r:1 x:0.25 | ..." into steps; "|" bar marks are ignored. Returns the
// error text (empty when fine).
std::string ParseSequence(const std::string& text, std::vector<Step>& steps) {
  std::istringstream in(text);
  std::string token;
  int index = 0;
  while (in >> token) {
    if (token == "|") continue;
    ++index;
    const std::string where = "token " + std::to_string(index) + " \"" + token + "\": ";
    const auto colon = token.find(':');
    if (colon == std::string::npos) return where + "needs pitch:beats";
    Step step;
    const std::string beats = token.substr(colon + 1);
    char* end = nullptr;
    step.beats = std::strtod(beats.c_str(), &end);
    if (beats.empty() || *end != '\0' || !(step.beats > 0.0) || step.beats > 1024.0) {
      return where + "beats must be a number above 0";
    }
    const std::string pitches = token.substr(0, colon);
    if (pitches != "r") {
      std::size_t from = 0;
      while (from <= pitches.size()) {
        const auto plus = std::min(pitches.find('+', from), pitches.size());
        const std::string name = pitches.substr(from, plus - from);
        const double freq = name == "x" ? 0.0 : PitchFrequency(name);
        if (freq < 0.0) return where + "\"" + name + "\" is not a pitch";
        step.freqs.push_back(freq);
        from = plus + 1;
      }
    }
    steps.push_back(std::move(step));
  }
  if (steps.empty()) return "has no notes";
  return "";
}

// Reads one music track and appends its notes, repeated to fill the loop of `loopBeats`.
void ReadTrack(Fields& fields, int sampleRate, double tempo, double loopBeats, uint32_t seed,
               std::vector<Note>& notes) {
  fields.OnlyKeys({"instrument", "sequence", "transpose", "comment"});
  if (!fields.Failed() && !fields.Has("instrument")) fields.Fail("instrument", "is missing");
  if (fields.Failed()) return;
  Fields instrument = fields.Child("instrument");
  instrument.OnlyKeys(kInstrumentKeys);
  Timbre timbre = ReadTimbre(instrument, sampleRate);
  timbre.glide = instrument.Number("glide", 1.0, 0.01, 100.0);
  timbre.gate = instrument.Number("gate", 0.9, 0.01, 1.0);
  instrument.Text("comment", "");
  const double transpose = std::exp2(fields.Number("transpose", 0.0, -48.0, 48.0) / 12.0);
  fields.Text("comment", "");
  if (!fields.Failed() && !fields.Has("sequence")) fields.Fail("sequence", "is missing");
  const std::string text = fields.Text("sequence", "");
  if (fields.Failed()) return;

  std::vector<Step> steps;
  if (std::string problem = ParseSequence(text, steps); !problem.empty()) {
    fields.Fail("sequence", problem);
    return;
  }
  double length = 0.0;
  for (const Step& step : steps) length += step.beats;
  const double repeats = loopBeats / length;
  if (std::abs(repeats - std::round(repeats)) > 1e-6 || std::round(repeats) < 1.0) {
    std::ostringstream message;
    message << "lasts " << length << " beats, which does not divide the loop of " << loopBeats
            << " beats";
    fields.Fail("sequence", message.str());
    return;
  }
  const double secondsPerBeat = 60.0 / tempo;
  double beat = 0.0;
  for (int r = 0; r < static_cast<int>(std::round(repeats)); ++r) {
    for (const Step& step : steps) {
      for (double freq : step.freqs) {
        Note note;
        note.timbre = timbre;
        note.freq = std::min(freq * transpose, sampleRate / 2.0);
        note.freqEnd = std::min(note.freq * timbre.glide, sampleRate / 2.0);
        note.start = beat * secondsPerBeat;
        note.hold = step.beats * secondsPerBeat * timbre.gate;
        note.glideTime = note.hold;
        note.seed = MixSeed(seed, static_cast<uint32_t>(notes.size()));
        notes.push_back(note);
      }
      beat += step.beats;
    }
  }
  if (notes.size() > kMaxNotes) fields.Fail("sequence", "makes more than 20000 notes in all");
}

// ---------------------------------------------------------------------------------------------
// Rendering

// Envelope level at time `t` after note start, for a note released at `hold`.
double EnvelopeAt(const Timbre& e, double t, double hold) {
  auto held = [&e](double time) {
    if (time < e.attack) return time / e.attack;
    const double x = time - e.attack;
    if (x < e.decay) {
      const double rest = 1.0 - x / e.decay;
      return e.sustain + (1.0 - e.sustain) * rest * rest;
    }
    return e.sustain;
  };
  if (t < hold) return held(t);
  if (e.release <= 0.0) return 0.0;
  const double rest = 1.0 - (t - hold) / e.release;
  return rest > 0.0 ? held(hold) * rest * rest : 0.0;
}

// Band-limited step correction (polyBLEP) for a discontinuity at phase 0; `dt` is the phase step.
double Blep(double phase, double dt) {
  if (phase < dt) {
    const double x = phase / dt;
    return x + x - x * x - 1.0;
  }
  if (phase > 1.0 - dt) {
    const double x = (phase - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

class Oscillator {
 public:
  explicit Oscillator(const Note& note)
      : wave_(note.timbre.wave), duty_(note.timbre.duty), noise_(note.seed) {
    held_ = NextNoise();
  }

  // Next sample for frequency `freq` (Hz) at `sampleRate`.
  double Next(double freq, double sampleRate) {
    const double dt = std::min(freq / sampleRate, 0.5);
    double out = 0.0;
    switch (wave_) {
      case Wave::kSine:
        out = std::sin(kTwoPi * phase_);
        break;
      case Wave::kTriangle:
        out = 4.0 * std::abs(phase_ - 0.5) - 1.0;
        break;
      case Wave::kSaw:
        out = 2.0 * phase_ - 1.0 - Blep(phase_, dt);
        break;
      case Wave::kSquare: {
        out = phase_ < duty_ ? 1.0 : -1.0;
        out += Blep(phase_, dt) - Blep(std::fmod(phase_ + 1.0 - duty_, 1.0), dt);
        break;
      }
      case Wave::kNoise:
        out = freq <= 0.0 ? NextNoise() : held_;
        break;
    }
    phase_ += dt;
    if (phase_ >= 1.0) {
      phase_ -= 1.0;
      if (wave_ == Wave::kNoise) held_ = NextNoise();  // sample-and-hold noise at `freq`
    }
    return out;
  }

 private:
  double NextNoise() {
    noise_ = noise_ * 1664525u + 1013904223u;
    return static_cast<double>(noise_ >> 8) / 8388608.0 - 1.0;
  }

  Wave wave_;
  double duty_;
  uint32_t noise_;
  double phase_ = 0.0;
  double held_ = 0.0;
};

// Adds one note into `mix` from its start sample on; with `wrap` positions run modulo the buffer
// length (music loops, so a tail past the end sounds at the start).
void RenderNote(const Note& note, double sampleRate, std::vector<double>& mix, bool wrap) {
  const Timbre& t = note.timbre;
  const auto startSample = static_cast<std::size_t>(std::llround(note.start * sampleRate));
  const double length = note.hold + t.release;
  const auto count = static_cast<std::size_t>(std::ceil(length * sampleRate));
  // Glide and filter sweep are exponential: one constant factor per sample.
  const double glideSamples = std::max(note.glideTime * sampleRate, 1.0);
  const double glideStep =
      note.freq > 0.0 ? std::pow(note.freqEnd / note.freq, 1.0 / glideSamples) : 1.0;
  const double cutEnd = t.lowpassEnd > 0.0 ? t.lowpassEnd : t.lowpass;
  const double cutStep =
      t.lowpass > 0.0 ? std::pow(cutEnd / t.lowpass, 1.0 / std::max(length * sampleRate, 1.0))
                      : 1.0;
  Oscillator osc(note);
  double freq = note.freq;
  double cut = t.lowpass;
  double coefficient = 0.0;
  double lp1 = 0.0;
  double lp2 = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = startSample + i;
    if (wrap)
      at %= mix.size();
    else if (at >= mix.size())
      break;
    const double time = static_cast<double>(i) / sampleRate;
    if (glideStep != 1.0 && static_cast<double>(i) < glideSamples) {
      freq = note.freq * std::pow(glideStep, static_cast<double>(i));
    }
    double now = freq;
    if (t.vibratoDepth > 0.0 && time > t.vibratoDelay) {
      const double swing = std::sin(kTwoPi * t.vibratoRate * (time - t.vibratoDelay));
      now *= std::exp2(t.vibratoDepth * swing / 12.0);
    }
    double sample = osc.Next(now, sampleRate);
    if (t.lowpass > 0.0) {
      if (i % 16 == 0) {  // the sweep is slow; refreshing the coefficient every 16 samples suffices
        cut = t.lowpass * std::pow(cutStep, static_cast<double>(i));
        coefficient = 1.0 - std::exp(-kTwoPi * cut / sampleRate);
      }
      lp1 += coefficient * (sample - lp1);
      lp2 += coefficient * (lp1 - lp2);
      sample = lp2;
    }
    mix[at] += sample * t.volume * EnvelopeAt(t, time, note.hold);
  }
}

// Scales the mix by `gain`, limits its peak to kSynthPeakLimit and converts it to 16 bits.
std::vector<int16_t> ToPcm(const std::vector<double>& mix, double gain) {
  double peak = 0.0;
  for (double s : mix) peak = std::max(peak, std::abs(s));
  const double limit = kSynthPeakLimit / 32767.0;
  if (peak * gain > limit) gain = limit / peak;
  std::vector<int16_t> pcm(mix.size());
  for (std::size_t i = 0; i < mix.size(); ++i) {
    const double value = std::clamp(mix[i] * gain * 32767.0, -32767.0, 32767.0);
    pcm[i] = static_cast<int16_t>(std::lround(value));
  }
  return pcm;
}

// True when the notes together sound no longer than kMaxVoiceSeconds.
bool WithinWorkLimit(const std::vector<Note>& notes) {
  double total = 0.0;
  for (const Note& note : notes) total += note.hold + note.timbre.release;
  return total <= kMaxVoiceSeconds;
}

SynthResult Failure(std::string error) {
  SynthResult result;
  result.error = std::move(error);
  return result;
}

// ---------------------------------------------------------------------------------------------
// The two kinds of recipe

SynthResult RenderEffect(Fields& top, int sampleRate, double gain, uint32_t seed,
                         std::string& error) {
  const json& voices = top.Get("voices");
  if (!voices.is_array() || voices.empty()) {
    top.Fail("voices", "must be a non-empty list");
    return Failure(error);
  }
  if (voices.size() > kMaxVoices) {
    top.Fail("voices", "has more than 256 voices");
    return Failure(error);
  }
  std::vector<Note> notes;
  double end = 0.0;
  for (std::size_t i = 0; i < voices.size(); ++i) {
    Fields fields = top.Child(voices[i], Indexed("voices", i));
    Note note = ReadVoice(fields, sampleRate, MixSeed(seed, static_cast<uint32_t>(i)));
    if (!error.empty()) return Failure(error);
    end = std::max(end, note.start + note.hold + note.timbre.release);
    if (end > kSynthMaxSeconds) {
      fields.Fail("duration", "makes the clip longer than 120 s");
      return Failure(error);
    }
    notes.push_back(note);
  }
  if (!WithinWorkLimit(notes)) {
    top.Fail("voices", "sound for more than 3000 s in all");
    return Failure(error);
  }
  std::vector<double> mix(static_cast<std::size_t>(std::ceil(end * sampleRate)), 0.0);
  for (const Note& note : notes) RenderNote(note, sampleRate, mix, false);
  SynthResult result;
  result.samples = ToPcm(mix, gain);
  return result;
}

SynthResult RenderMusic(Fields& top, int sampleRate, double gain, uint32_t seed,
                        std::string& error) {
  const double tempo = top.RequiredNumber("tempo", 20.0, 400.0);
  const double beats = top.RequiredNumber("beats", 0.25, 4096.0);
  if (!error.empty()) return Failure(error);
  const double seconds = beats * 60.0 / tempo;
  if (seconds > kSynthMaxSeconds) {
    top.Fail("beats", "makes the loop longer than 120 s");
    return Failure(error);
  }
  const json& tracks = top.Get("tracks");
  if (!tracks.is_array() || tracks.empty()) {
    top.Fail("tracks", "must be a non-empty list");
    return Failure(error);
  }
  std::vector<Note> notes;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    Fields fields = top.Child(tracks[i], Indexed("tracks", i));
    ReadTrack(fields, sampleRate, tempo, beats, MixSeed(seed, static_cast<uint32_t>(i) + 1000u),
              notes);
    if (!error.empty()) return Failure(error);
  }
  if (!WithinWorkLimit(notes)) {
    top.Fail("tracks", "sound for more than 3000 s in all");
    return Failure(error);
  }
  const auto length = static_cast<std::size_t>(std::llround(seconds * sampleRate));
  std::vector<double> mix(std::max<std::size_t>(length, 1), 0.0);
  for (const Note& note : notes) RenderNote(note, sampleRate, mix, true);
  SynthResult result;
  result.samples = ToPcm(mix, gain);
  result.loop = true;
  return result;
}

}  // namespace

double PitchFrequency(const std::string& name) {
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1.0;
  int semitone = kSemitone[name[0] - 'A'];
  std::size_t pos = 1;
  if (name[pos] == '#')
    ++semitone, ++pos;
  else if (name[pos] == 'b')
    --semitone, ++pos;
  const std::string octaveText = name.substr(pos);
  if (octaveText.empty() || octaveText.size() > 2) return -1.0;
  if (octaveText != "-1" &&
      (octaveText.size() != 1 || octaveText[0] < '0' || octaveText[0] > '9')) {
    return -1.0;
  }
  const int octave = std::stoi(octaveText);
  const int midi = 12 * (octave + 1) + semitone;
  return 440.0 * std::exp2((midi - 69) / 12.0);
}

SynthResult SynthesizeClip(const nlohmann::json& recipe, int sampleRate) {
  if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
    return Failure("sampleRate: must be from 8000 to 192000 Hz, not " + std::to_string(sampleRate));
  }
  std::string error;
  Fields top(recipe, "", error);
  if (!error.empty()) return Failure(error);
  const bool isEffect = top.Has("voices");
  const bool isMusic = top.Has("tracks");
  if (isEffect == isMusic) {
    return Failure("recipe: needs exactly one of \"voices\" (an effect) or \"tracks\" (music)");
  }
  if (isEffect)
    top.OnlyKeys({"name", "comment", "volume", "seed", "voices"});
  else
    top.OnlyKeys({"name", "comment", "volume", "seed", "tempo", "beats", "tracks"});
  top.Text("name", "");
  top.Text("comment", "");
  const double gain = top.Number("volume", 1.0, 0.0, 4.0);
  const auto seed = static_cast<uint32_t>(top.Number("seed", 1.0, 0.0, 4294967295.0));
  if (!error.empty()) return Failure(error);
  return isEffect ? RenderEffect(top, sampleRate, gain, seed, error)
                  : RenderMusic(top, sampleRate, gain, seed, error);
}

}  // namespace engine
