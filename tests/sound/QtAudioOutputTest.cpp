#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "player/sound/qt/LiveOutput.h"
#include "player/sound/qt/QtAudioOutput.h"
#include "MovieFixtures.h"
#include "SoundFixtures.h"

using namespace player::sound;
using namespace soundtest;

// With or without a sound device the mix is pulled in real time: a voice
// moves on and a stream's clock runs, whether anyone hears them or not.
TEST(QtAudioOutput, PullsTheMixInRealTime)
{
    int argc = 1;
    char name[] = "sound-output-test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    SoundEngine engine;
    auto body = defineSound(1, formatByte(3, 3, true, false), 0, pcm16Bytes(tone(440, 44100, 44100 * 3, 1)));
    auto sound = engine.defineSound(body);
    VoiceId voice = engine.startEventSound(sound, {});
    ASSERT_NE(voice, 0u);

    QtAudioOutput output(engine);
    output.start();
    std::cout << (output.hasDevice() ? "playing on a device\n" : "no device: silent clock\n");
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 600)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto position = engine.positionMs(voice);
    ASSERT_TRUE(position);
    // A device may buffer ahead; the clock may lag a tick behind.
    EXPECT_GT(*position, 300u);
    EXPECT_LT(*position, 1500u);
    output.stop();
    auto stopped = engine.positionMs(voice);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(engine.positionMs(voice), stopped) << "nothing pulls after stop";
}

// The live output of a movie: sounds its script starts play at once, in
// real time, through whatever output there is.
TEST(LiveOutput, PlaysWhatTheMovieStarts)
{
    int argc = 1;
    char name[] = "live-output-test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    SoundMovie m(10);
    m.defineSound(1, tone(440, 44100, 44100 * 3, 1));
    m.exportAs(1, "tone");
    m.showFrame();
    player::sound::qt::LiveOutput live(m.movie());
    auto voice = live.sounds().start(live.sounds().soundByName("tone"), 0, 1, 0);
    ASSERT_NE(voice, 0u);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto position = live.sounds().positionMs(voice);
    ASSERT_TRUE(position);
    EXPECT_GT(*position, 200);
    live.pause();
    auto paused = live.sounds().positionMs(voice);
    timer.restart();
    while (timer.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(live.sounds().positionMs(voice), paused);
}
