/*
 * Checks the synthesized sound effects and how they are played, by reading the sound, volume and
 * log events that playing leaves in the trace. The clip test needs no world; the others run in a
 * shell world whose frames move the clock, which is what ends a sound or removes an effect's
 * object. The master volume is shared by all sources, so a test that depends on it sets it first.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "game/shell/DestroyInSec.h"
#include "game/shell/SoundEffects.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/gameobject.h"
#include "tests/unit/shell_world.h"

using namespace rl;
using redline::DestroyInSec;
using redline::PlaySoundEffect;

namespace {

using AudioTest = shelltest::ShellWorld;

TEST(AudioClipTest, EveryEffectIsAShortAudibleClipOfItsOwn) {
    // The set compares sample data, not names: two effects with the same waveform would collapse
    // into one entry and fail the size check at the end.
    std::set<std::vector<float>> distinct;
    for (std::string_view name : AudioClips::EffectNames()) {
        auto clip = AudioClips::Get(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->name, name);
        EXPECT_GT(clip->length(), 0.03) << name;
        EXPECT_LT(clip->length(), DestroyInSec::kSeconds) << name << " must end before its object goes";
        float peak = 0;
        for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_EQ(AudioClips::Get(name), clip) << "made once";
        distinct.insert(clip->samples);
    }
    EXPECT_EQ(distinct.size(), AudioClips::EffectNames().size());
    // Lookup is case-sensitive: ButtonClick is an effect, this spelling is not.
    EXPECT_FALSE(AudioClips::Get("buttonclick"));
}

TEST_F(AudioTest, SoundsPlayAtTheirVolumeTimesTheMasterVolume) {
    GameObject* g = GameObject::Create("Engine");
    auto* src = g->AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->Play();  // no clip: nothing plays
    EXPECT_TRUE(Events("sound").empty());
    src->clip = AudioClips::Get("GearChange");
    src->SetVolume(0.5f);
    struct Case {
        float master;
        const char* heard;
    };
    // The source stays at 0.5. Master 0 still traces a sound, at 0.0, and master 3 is heard as 0.5
    // rather than 1.5, so the factor is capped at 1 while volume() keeps the 3.
    for (Case c : {Case{1, "0.5"}, {0, "0.0"}, {3, "0.5"}}) {
        AudioListener::SetVolume(c.master);
        trace.Clear();
        src->Play();
        auto sounds = Events("sound", {{"name", "GearChange"}});
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(TraceValueText(*sounds[0].Find("volume")), c.heard) << c.master;
    }
    EXPECT_EQ(AudioListener::volume(), 3) << "any value is kept";
    EXPECT_TRUE(src->isPlaying()) << "the null device plays for the clip's length";
    Seconds(1);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, MasterVolumeIsTracedOnlyWhenItChanges) {
    AudioListener::SetVolume(0);
    AudioListener::SetVolume(0);
    AudioListener::SetVolume(1);
    auto v = Events("volume");
    // Three calls give two events, because the repeated 0 changes nothing.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(TraceValueText(*v[0].Find("value")), "0.0");
    EXPECT_EQ(TraceValueText(*v[1].Find("value")), "1.0");
}

TEST_F(AudioTest, EffectsPlayAtTheMainCameraSurviveASceneChangeAndGoAfterTwoSeconds) {
    Engine::RegisterScene("AudioTestNext", [] {});
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {3, 4, -5};
    GameObject* click = PlaySoundEffect("ButtonClick");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->name, "ButtonClick");
    EXPECT_EQ(click->transform().position(), (Vec3{3, 4, -5}));
    EXPECT_EQ(Events("sound", {{"name", "ButtonClick"}}).size(), 1u) << "heard at once";
    // The raw pointer cannot tell when its object is gone; the handle reads empty then.
    Ref<GameObject> ref(click);

    engine.LoadScene("AudioTestNext");
    Frames(1);
    EXPECT_TRUE(ref.alive()) << "kept across the scene change";
    EXPECT_FALSE(GameObject::FindAny("Main Camera"));
    GameObject* noCamera = PlaySoundEffect("CoinSound");
    EXPECT_EQ(noCamera->transform().position(), Vec3::zero());
    // One frame and 1.95 seconds stay short of the object's lifetime; 0.1 more crosses it.
    Seconds(1.95);
    EXPECT_TRUE(ref.alive());
    Seconds(0.1);
    EXPECT_FALSE(ref.get());

    EXPECT_EQ(PlaySoundEffect("Horn"), nullptr);
    // The unknown name accounts for the only log event, so playing without a camera logged
    // nothing.
    EXPECT_EQ(Events("log").size(), 1u);
}

}  // namespace
