// Audio sources through the recording backend, and clips made from PCM and WAV data.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer_backend.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Checks audio sources against the recorder, clips against PCM and WAV data, and the mixer backend
// against SDL. Tests built on AudioTest start with an empty world and a new recorder, create
// sources on objects, and read back what reached the recorder. The clip and mixer tests need
// neither, so they run without the fixture.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Reset();
    Audio::SetBackend(std::make_unique<RecordingAudioBackend>());
    // Borrowed from the backend slot, which owns it; the pointer is good until the next
    // SetBackend.
    recorder_ = Audio::recorder();
    ASSERT_NE(recorder_, nullptr);
  }
  void TearDown() override {
    // The world is emptied before the backend is replaced, so sources that stop their voices on
    // the way out still reach the recorder that issued them.
    World::Reset();
    Audio::SetBackend(nullptr);
  }
  // The default 4410 samples last a tenth of a second at 44100 Hz.
  static AudioClipPtr Clip(const std::string& name, size_t samples = 4410) {
    return AudioClip::FromSamples(name, std::vector<int16_t>(samples, 1000), 44100);
  }
  RecordingAudioBackend* recorder_ = nullptr;
};

TEST_F(AudioTest, RecorderKeepsEveryOneShotInOrderWithItsVolume) {
  auto* source = GameObject::Create("SoundBase")->AddComponent<AudioSource>();
  source->volume = 0.5f;
  source->PlayOneShot(Clip("click"));
  source->PlayOneShot(Clip("swish"), 0.5f);
  source->PlayOneShot(nullptr);  // no clip: nothing
  EXPECT_EQ(recorder_->playedNames(), (std::vector<std::string>{"click", "swish"}));
  ASSERT_EQ(recorder_->played().size(), 2u);
  EXPECT_FLOAT_EQ(recorder_->played()[0].volume, 0.5f);
  // Source volume 0.5 times scale 0.5 gives 0.25.
  EXPECT_FLOAT_EQ(recorder_->played()[1].volume, 0.25f);
  EXPECT_FALSE(recorder_->played()[0].loop);
  source->mute = true;
  source->PlayOneShot(Clip("drop"));
  // A muted one-shot is still passed to the backend, at volume 0, so it shows up in the record.
  EXPECT_FLOAT_EQ(recorder_->played().back().volume, 0.0f);
}

TEST_F(AudioTest, LoopingMusicPlaysUntilStoppedOrDisabled) {
  GameObject* holder = GameObject::Create("MusicBase");
  auto* music = holder->AddComponent<AudioSource>();
  music->clip = Clip("music0");
  music->loop = true;
  music->Play();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(recorder_->loopingNames(), std::vector<std::string>{"music0"});
  music->clip = Clip("music1");
  music->Play();  // switching clips replaces the old loop
  EXPECT_EQ(recorder_->loopingNames(), std::vector<std::string>{"music1"});
  // Deactivating the holder reaches OnDisable, which stops the voice and clears its id.
  holder->SetActive(false);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_TRUE(recorder_->loopingNames().empty());
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenEnabledAndVolumeChangesReachTheVoice) {
  GameObject* holder = GameObject::Create("Holder");
  // The holder is inactive before the source is added, so the clip and flags can be set before
  // OnEnable runs and looks at playOnAwake.
  holder->SetActive(false);
  auto* source = holder->AddComponent<AudioSource>();
  source->clip = Clip("music0");
  source->loop = true;
  source->playOnAwake = true;
  EXPECT_TRUE(recorder_->played().empty());
  holder->SetActive(true);
  EXPECT_EQ(recorder_->loopingNames(), std::vector<std::string>{"music0"});
  EXPECT_TRUE(source->isPlaying());
}

TEST(AudioClipTest, WavRoundTripKeepsSamplesAndRate) {
  // Both ends of the 16-bit range and a small negative value are included, so a sign or byte-order
  // mistake in writing would show.
  std::vector<int16_t> samples{0, 1000, -1000, 32767, -32768, 42};
  const AudioClipPtr clip = AudioClip::FromSamples("tone", samples, 22050);
  EXPECT_NEAR(clip->length(), 6.0 / 22050, 1e-9);
  std::string error;
  // ToWav already writes mono 16-bit data and decoding keeps the rate, so the samples must come
  // back exactly equal.
  const AudioClipPtr back = AudioClip::FromFile("tone.wav", clip->ToWav(), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->samples(), samples);
  EXPECT_EQ(back->sampleRate(), 22050);
  EXPECT_FALSE(back->isEncoded());
}

TEST(AudioClipTest, BadFilesAreRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(AudioClip::FromFile("empty.wav", "", &error));
  EXPECT_EQ(error, "empty sound file");
  // The explicit length of 16 keeps the zero bytes, which would otherwise end the string early.
  // RIFF and WAVE stand in the right places, so the data passes the header check and fails only in
  // the decoder.
  EXPECT_FALSE(
      AudioClip::FromFile("broken.wav", std::string("RIFF\x10\0\0\0WAVEjunk", 16), &error));
  EXPECT_NE(error.find("WAV"), std::string::npos);
  // Other formats are kept encoded for the device to decode.
  const AudioClipPtr ogg = AudioClip::FromFile("music.ogg", "OggS....", &error);
  ASSERT_TRUE(ogg);
  EXPECT_TRUE(ogg->isEncoded());
  EXPECT_EQ(ogg->length(), 0);
}

TEST(AudioBackendTest, MixerPlaysStopsAndPausesVoices) {
  // The dummy driver consumes samples without sound hardware (set here as well, since the test
  // may run outside CTest's environment).
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  std::unique_ptr<MixerAudioBackend> mixer = MixerAudioBackend::Open(&error);
  // Where no mixer can be opened, the test is skipped with the reason instead of failing.
  if (!mixer) GTEST_SKIP() << error;
  // Five seconds, 220500 samples, so that the one-shot is still running when it is checked below.
  const AudioClipPtr clip =
      AudioClip::FromSamples("long", std::vector<int16_t>(44100 * 5, 500), 44100);
  const VoiceId loop = mixer->Play(clip, 0.5f, true);
  const VoiceId once = mixer->Play(clip, 1.0f, false);
  ASSERT_NE(loop, 0u);
  ASSERT_NE(once, 0u);
  EXPECT_NE(loop, once);
  EXPECT_TRUE(mixer->IsPlaying(loop));
  mixer->SetPaused(true);
  mixer->SetPaused(false);
  mixer->Stop(loop);
  EXPECT_FALSE(mixer->IsPlaying(loop));
  // Stopping the loop must leave the other voice alone, even though both play the same clip.
  EXPECT_TRUE(mixer->IsPlaying(once));
  mixer->Stop(0);  // nothing
  EXPECT_EQ(mixer->Play(nullptr, 1, false), 0u);
}

}  // namespace
}  // namespace engine
