// Tests for the recipe synthesiser: clip lengths, levels, loops, determinism and recipe errors,
// plus a check that every recipe shipped in assets/sounds renders cleanly.
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

namespace engine {
namespace {

using nlohmann::json;

constexpr int kRate = 22050;

int Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// Root-mean-square level of samples [from, to), as a fraction of full scale.
double Rms(const std::vector<int16_t>& samples, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from)) / 32767.0;
}

// Number of upward zero crossings per second: for a clean tone, its frequency.
double CrossingsPerSecond(const std::vector<int16_t>& samples, std::size_t from, std::size_t to) {
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
  }
  return crossings * static_cast<double>(kRate) / static_cast<double>(to - from);
}

// One held tone without envelope shaping; a frequency of 0 leaves it out (white noise).
json Tone(const std::string& wave, double freq, double duration, double volume) {
  json voice = {{"wave", wave}, {"duration", duration}, {"volume", volume}, {"attack", 0.0},
                {"decay", 0.0}, {"sustain", 1.0},       {"release", 0.0}};
  if (freq > 0.0) voice["freq"] = freq;
  return {{"voices", {voice}}};
}

// Renders a recipe of a single voice.
SynthResult RenderVoice(const json& voice) {
  return SynthesizeClip({{"voices", {voice}}}, kRate);
}

struct LevelCase {
  const char* label;
  json recipe;
  std::size_t samples;  // expected length
  int minPeak;          // the clip must reach at least this level
  int maxPeak;          // and stay at or below this one
};

TEST(SynthesizeClip, LengthsAndLevelsFollowTheRecipe) {
  const std::vector<LevelCase> cases = {
      {"half-scale sine", Tone("sine", 441.0, 0.5, 0.5), 11025, 16000, 16500},
      {"quiet square", Tone("square", 220.0, 0.2, 0.1), 4410, 3000, 4000},
      {"triangle", Tone("triangle", 300.0, 1.0, 0.8), 22050, 25500, 26500},
      {"saw", Tone("saw", 150.0, 0.3, 0.4), 6615, 12000, 15000},
      {"white noise", Tone("noise", 0.0, 0.25, 0.5), 5513, 14000, 16500},
      {"loud mix is limited, not clipped", Tone("square", 100.0, 0.2, 3.0), 4410, 30000,
       kSynthPeakLimit},
      {"release extends the clip",
       {{"voices", {{{"wave", "sine"}, {"note", "A4"}, {"duration", 0.1}, {"release", 0.4}}}}},
       11025,
       8000,
       17000},
      {"late voice sets the length",
       {{"voices",
         {{{"wave", "sine"}, {"freq", 500}, {"duration", 0.1}, {"release", 0.0}},
          {{"wave", "sine"}, {"freq", 700}, {"start", 0.9}, {"duration", 0.1}, {"release", 0.0}}}}},
       22050,
       8000,
       17000},
      {"master volume scales the mix",
       {{"volume", 0.5}, {"voices", Tone("sine", 441.0, 0.5, 0.5)["voices"]}},
       11025,
       8000,
       8300},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.label);
    const SynthResult result = SynthesizeClip(c.recipe, kRate);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_FALSE(result.loop);
    EXPECT_EQ(result.samples.size(), c.samples);
    EXPECT_GE(Peak(result.samples), c.minPeak);
    EXPECT_LE(Peak(result.samples), c.maxPeak);
  }
}

TEST(SynthesizeClip, PitchesGlidesAndFiltersShapeTheSound) {
  // A plain tone crosses zero at its frequency.
  const SynthResult a4 = RenderVoice({{"wave", "sine"}, {"note", "A4"}, {"duration", 1.0}});
  ASSERT_TRUE(a4.ok()) << a4.error;
  EXPECT_NEAR(CrossingsPerSecond(a4.samples, 0, 22050), 440.0, 3.0);

  // A glide from 200 Hz to 800 Hz is low at the start and high at the end.
  const SynthResult glide = RenderVoice(
      {{"wave", "sine"}, {"freq", 200}, {"freqEnd", 800}, {"duration", 1.0}, {"release", 0}});
  ASSERT_TRUE(glide.ok()) << glide.error;
  EXPECT_LT(CrossingsPerSecond(glide.samples, 0, 2205), 260.0);
  EXPECT_GT(CrossingsPerSecond(glide.samples, 19845, 22050), 700.0);

  // A low-pass at 300 Hz takes most of the energy out of white noise.
  json noise = Tone("noise", 0.0, 0.5, 0.5);
  const SynthResult open = SynthesizeClip(noise, kRate);
  noise["voices"][0]["lowpass"] = 300;
  const SynthResult filtered = SynthesizeClip(noise, kRate);
  ASSERT_TRUE(open.ok() && filtered.ok());
  EXPECT_LT(Rms(filtered.samples, 0, 11025), 0.4 * Rms(open.samples, 0, 11025));

  // The envelope: a slow attack starts quiet, the release ends in silence.
  const SynthResult swell = RenderVoice(
      {{"wave", "sine"}, {"freq", 440}, {"duration", 0.5}, {"attack", 0.4}, {"release", 0.2}});
  ASSERT_TRUE(swell.ok()) << swell.error;
  EXPECT_LT(Rms(swell.samples, 0, 500), 0.015);
  EXPECT_GT(Rms(swell.samples, 8820, 11025), 0.2);
  EXPECT_LT(std::abs(swell.samples.back()), 50);
}

TEST(SynthesizeClip, SameRecipeGivesSameSamplesAndSeedChangesNoise) {
  const json recipe = {{"seed", 7},
                       {"voices",
                        {{{"wave", "noise"}, {"duration", 0.2}, {"lowpass", 2000}},
                         {{"wave", "saw"},
                          {"note", "C3"},
                          {"duration", 0.2},
                          {"vibrato", {{"rate", 6}, {"depth", 0.5}}}}}}};
  const SynthResult first = SynthesizeClip(recipe, kRate);
  const SynthResult second = SynthesizeClip(recipe, kRate);
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(first.samples, second.samples);

  json reseeded = recipe;
  reseeded["seed"] = 8;
  EXPECT_NE(SynthesizeClip(reseeded, kRate).samples, first.samples);
}

TEST(SynthesizeClip, MusicLoopsOverWholeBeatsAndWrapsTails) {
  // 120 beats per minute: 8 beats are 4 s. The one-beat track repeats to fill the loop.
  const json music = {
      {"tempo", 120},
      {"beats", 8},
      {"tracks",
       {{{"instrument", {{"wave", "triangle"}, {"release", 0.8}}},
         {"sequence", "C4:2 E4+G4:2 | r:2 A3:2"}},
        {{"instrument", {{"wave", "noise"}, {"decay", 0.05}, {"sustain", 0}, {"volume", 0.2}}},
         {"sequence", "x:0.5 r:0.5"}}}}};
  const SynthResult loop = SynthesizeClip(music, kRate);
  ASSERT_TRUE(loop.ok()) << loop.error;
  EXPECT_TRUE(loop.loop);
  EXPECT_EQ(loop.samples.size(), 4u * kRate);
  EXPECT_LE(Peak(loop.samples), kSynthPeakLimit);
  // The last note's release (0.8 s after its end at the loop's end) sounds again at the start:
  // the first samples are not silent although the first note has only begun.
  EXPECT_GT(Rms(loop.samples, 0, 200), 0.01);
}

// A recipe is valid at every sample rate: the length follows the rate, and a pitch above the
// band edge of a low rate is clamped instead of refused or clipped.
TEST(SynthesizeClip, AnyRateRendersTheSameRecipe) {
  const json recipe = {{"voices", {{{"wave", "square"}, {"freq", 15000}, {"duration", 0.5}}}}};
  for (int rate : {8000, 22050, 48000, 192000}) {
    SCOPED_TRACE(rate);
    const SynthResult result = SynthesizeClip(recipe, rate);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.samples.size(), static_cast<std::size_t>(std::ceil(0.55 * rate)));
    EXPECT_LE(Peak(result.samples), kSynthPeakLimit);
  }
}

struct BadCase {
  const char* label;
  json recipe;
  const char* error;  // the message must contain this text
};

TEST(SynthesizeClip, BadRecipesAreRefusedNamingTheField) {
  const json okVoice = {{"wave", "sine"}, {"freq", 440}, {"duration", 0.1}};
  auto voiceWith = [&](const char* key, json value) {
    json voice = okVoice;
    voice[key] = std::move(value);
    return json{{"voices", {okVoice, voice}}};
  };
  auto trackWith = [](json track) {
    return json{{"tempo", 100}, {"beats", 4}, {"tracks", {std::move(track)}}};
  };
  const json okInstrument = {{"wave", "square"}};
  const std::vector<BadCase> cases = {
      {"not an object", json::array({1, 2}), "recipe: must be an object"},
      {"neither kind", json{{"name", "x"}}, "needs exactly one of"},
      {"both kinds", json{{"voices", json::array()}, {"tracks", json::array()}}, "exactly one"},
      {"empty voices", json{{"voices", json::array()}}, "voices: must be a non-empty list"},
      {"unknown top field", json{{"voices", {okVoice}}, {"tempo", 3}}, "tempo: is not a known"},
      {"unknown wave", voiceWith("wave", "pulse"), "voices[1].wave: must be sine"},
      {"missing wave", json{{"voices", {{{"freq", 1}, {"duration", 1}}}}},
       "voices[0].wave: is missing"},
      {"typo field", voiceWith("atack", 0.1), "voices[1].atack: is not a known field"},
      {"negative attack", voiceWith("attack", -1), "voices[1].attack: must be a number from 0"},
      {"text as number", voiceWith("volume", "loud"), "voices[1].volume: must be a number"},
      {"sustain above 1", voiceWith("sustain", 1.5), "voices[1].sustain"},
      {"bad note", json{{"voices", {{{"wave", "sine"}, {"note", "H4"}, {"duration", 1}}}}},
       "voices[0].note: \"H4\" is not a pitch"},
      {"freq and note", voiceWith("note", "A4"), "voices[1].note: cannot be given together"},
      {"zero duration", voiceWith("duration", 0), "voices[1].duration: must be above 0"},
      {"missing duration", json{{"voices", {{{"wave", "sine"}, {"freq", 3}}}}},
       "voices[0].duration: is missing"},
      {"missing frequency", json{{"voices", {{{"wave", "saw"}, {"duration", 1}}}}},
       "voices[0].freq: is missing"},
      {"too long", voiceWith("start", 119.99), "longer than 120 s"},
      {"bad vibrato", voiceWith("vibrato", json{{"rate", 5}}),
       "voices[1].vibrato.depth: is missing"},
      {"filter end alone", voiceWith("lowpassEnd", 500), "voices[1].lowpassEnd: needs lowpass"},
      {"music without tempo", json{{"beats", 4}, {"tracks", {{{"sequence", "C4:4"}}}}},
       "tempo: is missing"},
      {"track without instrument", trackWith({{"sequence", "C4:4"}}),
       "tracks[0].instrument: is missing"},
      {"bad pitch in sequence",
       trackWith({{"instrument", okInstrument}, {"sequence", "C4:2 Q4:2"}}),
       "tracks[0].sequence: token 2 \"Q4:2\": \"Q4\" is not a pitch"},
      {"missing beats in token", trackWith({{"instrument", okInstrument}, {"sequence", "C4"}}),
       "needs pitch:beats"},
      {"track does not divide loop",
       trackWith({{"instrument", okInstrument}, {"sequence", "C4:3"}}),
       "tracks[0].sequence: lasts 3 beats, which does not divide the loop of 4 beats"},
      {"too much work",
       json{{"tempo", 60},
            {"beats", 100},
            {"tracks",
             {{{"instrument", {{"wave", "sine"}, {"release", 30}, {"gate", 1}}},
               {"sequence", "C4+E4+G4+C5:1"}}}}},
       "tracks: sound for more than 3000 s in all"},
      {"bad instrument field",
       trackWith({{"instrument", {{"wave", "sine"}, {"gate", 2}}}, {"sequence", "C4:4"}}),
       "tracks[0].instrument.gate"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.label);
    const SynthResult result = SynthesizeClip(c.recipe, kRate);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.samples.empty());
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
  }
  EXPECT_NE(SynthesizeClip(Tone("sine", 440, 1, 1), 100).error.find("sampleRate"),
            std::string::npos);
}

TEST(PitchFrequency, NamesMapToEqualTemperament) {
  EXPECT_DOUBLE_EQ(PitchFrequency("A4"), 440.0);
  EXPECT_NEAR(PitchFrequency("C4"), 261.626, 0.001);
  EXPECT_NEAR(PitchFrequency("C#5"), PitchFrequency("Db5"), 1e-9);
  EXPECT_NEAR(PitchFrequency("A-1"), 13.75, 1e-9);
  for (const char* bad : {"", "A", "a4", "H2", "C#", "C10", "Cx4"}) {
    EXPECT_LT(PitchFrequency(bad), 0.0) << bad;
  }
}

// The folder of shipped sound recipes (the test runner points PRISMDROP_ASSETS at assets/).
std::filesystem::path SoundsDir() {
  const char* root = std::getenv("PRISMDROP_ASSETS");
  return root ? std::filesystem::path(root) / "sounds" : std::filesystem::path();
}

json ReadJson(const std::filesystem::path& path) {
  std::ifstream in(path);
  return json::parse(in);
}

// Every recipe shipped with the game renders without error, is audible and never clips; music
// loops last 16 to 32 s and effects stay short.
TEST(ShippedRecipes, AllRenderCleanly) {
  const std::filesystem::path dir = SoundsDir();
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << "PRISMDROP_ASSETS must name assets/";
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".json" || entry.path().filename() == "manifest.json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const SynthResult result = SynthesizeClip(ReadJson(entry.path()), kRate);
    ASSERT_TRUE(result.ok()) << result.error;
    const double seconds = static_cast<double>(result.samples.size()) / kRate;
    if (result.loop) {
      EXPECT_GE(seconds, 16.0);
      EXPECT_LE(seconds, 32.0);
    } else {
      EXPECT_LE(seconds, 3.0);
    }
    EXPECT_GT(Peak(result.samples), 3000);
    EXPECT_LE(Peak(result.samples), kSynthPeakLimit);
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The manifest names each clip's recipe files; every named file exists and every recipe file is
// named, so no sound is silently missing or orphaned.
TEST(ShippedRecipes, ManifestMatchesTheFiles) {
  const std::filesystem::path dir = SoundsDir();
  ASSERT_TRUE(std::filesystem::is_regular_file(dir / "manifest.json"));
  const json manifest = ReadJson(dir / "manifest.json");
  std::set<std::string> listed;
  for (const char* group : {"effects", "music"}) {
    ASSERT_TRUE(manifest.contains(group)) << group;
    for (const auto& clip : manifest[group].items()) {
      ASSERT_TRUE(clip.value().is_array()) << clip.key();
      EXPECT_FALSE(clip.value().empty()) << clip.key();
      for (const json& file : clip.value()) {
        const std::string name = file.get<std::string>() + ".json";
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / name)) << name;
        listed.insert(name);
      }
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".json" && name != "manifest.json") {
      EXPECT_TRUE(listed.count(name)) << name << " is not in manifest.json";
    }
  }
}

}  // namespace
}  // namespace engine
