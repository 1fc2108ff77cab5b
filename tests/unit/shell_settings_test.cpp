/*
 * Loads the sound toggle, the vibration toggle and the slider-driven volume into a simulated world
 * and checks what they leave behind: stored strings, listener volume, trace events and the visible
 * icon. Make builds a toggle with its two icon objects, a frame then lets it load, and the checks
 * read its state after that. The table-driven toggle tests give each case its own in-memory store
 * and hand the fixture's store back before the local one dies.
 */
#include "game/shell/SoundBaseOnSlider.h"
#include "game/shell/SoundOnOff.h"
#include "game/shell/VibrateOnOff.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/gameobject.h"
#include "platform/ui/slider.h"
#include "tests/unit/shell_world.h"

using namespace redline;
using rl::AudioListener;
using rl::GameObject;
using rl::PlayerPrefs;

namespace {

struct SettingsTest : shelltest::ShellWorld {
    template <class Toggle>
    Toggle* Make(const char* name) {
        GameObject* g = GameObject::Create(name);
        auto* t = g->AddComponent<Toggle>();
        t->onTexture = GameObject::Create("onTexture", &g->transform());
        t->OffTexture = GameObject::Create("OffTexture", &g->transform());
        return t;
    }
    // Returns the state of the "on" icon alone. The inequality is a non-fatal check, so two icons
    // in the same state fail the test but still yield a result.
    template <class Toggle>
    bool ShowsOn(Toggle* t) {
        EXPECT_NE(t->onTexture->activeSelf(), t->OffTexture->activeSelf()) << "exactly one icon";
        return t->onTexture->activeSelf();
    }
    // A null value leaves the key absent, which is a case of its own in the tables.
    void Store(const char* key, const char* value) {
        if (value) PlayerPrefs::SetString(key, value);
    }
};

TEST_F(SettingsTest, TheSoundToggleAppliesTheStoredChoiceWhenItLoads) {
    struct Case {
        int checked;
        const char* sound;  // nullptr: missing
        float volume;
        const char* stored;
    };
    // A load without the check flag writes "On", even over a stored "Off". Once the flag is set
    // the stored text is left alone and only an exact "On" gives volume 1: "on" stays stored as
    // "on" and yields 0.
    for (Case c : {Case{0, nullptr, 1, "On"},
                   {0, "Off", 1, "On"},
                   {1, "Off", 0, "Off"},
                   {1, "on", 0, "on"},
                   {1, nullptr, 0, ""},
                   {1, "On", 1, "On"}}) {
        auto store = rl::Store::InMemory();
        rl::Store::SetCurrent(store.get());
        // The listener volume is global, so it starts at 1 in each case; a 0 read later was set by
        // the toggle.
        AudioListener::SetVolume(1);
        if (c.checked) PlayerPrefs::SetInt("OneTimeSoundCheck", 1);
        Store("Sound", c.sound);
        auto* toggle = Make<SoundOnOff>("SoundOnOff");
        Frames(1);
        const std::string what = std::to_string(c.checked) + " " + (c.sound ? c.sound : "missing");
        EXPECT_EQ(AudioListener::volume(), c.volume) << what;
        EXPECT_EQ(ShowsOn(toggle), c.volume == 1) << what;
        EXPECT_EQ(PlayerPrefs::GetString("Sound"), c.stored) << what;
        EXPECT_EQ(PlayerPrefs::GetInt("OneTimeSoundCheck"), 1) << what;
        rl::Component::Destroy(&toggle->gameObject());
        Frames(1);
        // The this-> is needed because the local variable hides the fixture's accessor. The local
        // store dies with this iteration, so its raw pointer must not stay current.
        rl::Store::SetCurrent(&this->store());
    }
}

TEST_F(SettingsTest, SwitchingSoundOffIsQuietAndSwitchingItOnClicks) {
    PlayerPrefs::SetInt("OneTimeSoundCheck", 1);
    PlayerPrefs::SetString("Sound", "Yes");  // not "On": off
    auto* toggle = Make<SoundOnOff>("SoundOnOff");
    Frames(1);
    // "Yes" loaded as off, so this first switch turns the sound on. The volume has to be raised
    // before the click is played, or the click would be traced at 0.
    toggle->SwitchSound();
    EXPECT_EQ(PlayerPrefs::GetString("Sound"), "On");
    EXPECT_EQ(AudioListener::volume(), 1);
    EXPECT_TRUE(ShowsOn(toggle));
    auto clicks = Events("sound", {{"name", "ButtonClick"}});
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(rl::TraceValueText(*clicks[0].Find("volume")), "1.0") << "heard at the new volume";

    trace.Clear();
    toggle->SwitchSound();
    EXPECT_EQ(PlayerPrefs::GetString("Sound"), "Off");
    EXPECT_EQ(AudioListener::volume(), 0);
    EXPECT_FALSE(ShowsOn(toggle));
    EXPECT_TRUE(Events("sound").empty());
}

TEST_F(SettingsTest, TheVibrationToggleVibratesOnceWhenLoadedOnAndWhenSwitchedOn) {
    struct Case {
        int checked;
        const char* vibrate;
        size_t vibrations;
        bool on;
    };
    // A fresh profile vibrates for its first default and again for the applied "On".
    for (Case c : {Case{0, nullptr, 2, true},
                   {1, "On", 1, true},
                   {1, "Off", 0, false},
                   {1, nullptr, 0, false},
                   {1, "ON", 0, false}}) {
        auto store = rl::Store::InMemory();
        rl::Store::SetCurrent(store.get());
        if (c.checked) PlayerPrefs::SetInt("OneTimevibrateCheck", 1);
        Store("vibrate", c.vibrate);
        trace.Clear();
        auto* toggle = Make<VibrateOnOff>("VibrateOnOff");
        Frames(1);
        const std::string what = std::to_string(c.checked) + " " + (c.vibrate ? c.vibrate : "missing");
        EXPECT_EQ(Events("vibrate").size(), c.vibrations) << what;
        EXPECT_EQ(ShowsOn(toggle), c.on) << what;

        trace.Clear();
        // The switch starts from whatever state the load produced: it goes off in the first two
        // rows and on in the other three.
        toggle->SwitchSound();
        EXPECT_EQ(Events("vibrate").size(), c.on ? 0u : 1u)
            << "switching off is still, on vibrates: " << what;
        EXPECT_EQ(PlayerPrefs::GetString("vibrate"), c.on ? "Off" : "On") << what;
        EXPECT_EQ(ShowsOn(toggle), !c.on) << what;
        rl::Component::Destroy(&toggle->gameObject());
        Frames(1);
        rl::Store::SetCurrent(&this->store());
    }
}

TEST_F(SettingsTest, VibrateIfOnAsksTheStoredSwitch) {
    for (const char* v : {"Off", "on", "On"}) {
        PlayerPrefs::SetString("vibrate", v);
        trace.Clear();
        VibrateOnOff::VibrateIfOn();
        EXPECT_EQ(Events("vibrate").size(), std::string(v) == "On" ? 1u : 0u) << v;
    }
}

TEST_F(SettingsTest, TheSliderSetsTheVolumeAsAShareOfItsMaximum) {
    GameObject* g = GameObject::Create("EngineSound");
    auto* audio = g->AddComponent<rl::AudioSource>();
    audio->playOnAwake = false;
    auto* follow = g->AddComponent<SoundBaseOnSlider>();
    auto* slider = GameObject::Create("speedSlider")->AddComponent<rl::Slider>();
    follow->speedSlider = slider;
    Frames(1);
    struct Case {
        float min, max, value, volume;
    };
    // The share is value / max and ignores the minimum: 60 / 240 = 0.25, and -10..10 at 5 gives 5
    // / 10 = 0.5, not 0.75. With a maximum of 0 the expected 0.5 equals what the row before left,
    // so the order of the rows matters.
    for (Case c : {Case{0, 1, 0.5f, 0.5f}, {0, 240, 60, 0.25f}, {-10, 10, 5, 0.5f}, {0, 0, 0, 0.5f}}) {
        slider->SetMinValue(c.min);
        slider->SetMaxValue(c.max);
        slider->SetValue(c.value);
        follow->ChangeOfVolue();
        EXPECT_FLOAT_EQ(audio->volume(), c.volume) << c.min << ".." << c.max << " at " << c.value;
    }
    rl::Component::Destroy(audio);
    Frames(1);
    follow->ChangeOfVolue();  // no sound left: nothing to do
}

}  // namespace
