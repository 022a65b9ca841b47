/*
 * Checks the order in which the host picks movies after each quit. Movie 1 plays first and does
 * not come back once another movie exists. At most 30 movies count, and the others play in passes
 * of every remaining movie once, never the same one twice in a row. Quits drives the host through
 * the player's own quit command and collects the id loaded each time. MovieVariables is checked
 * for the values and order of the variables handed to a movie.
 */
#include "HostFixture.h"

#include "moviehost/MovieVariables.h"

using Playlist = HostFixture;

namespace {

// Plays `quits` further movies by the movie's own "quit" and returns the ids.
std::vector<int> Quits(TForm_Saver_Main& host, int quits) {
  std::vector<int> ids;
  for (int i = 0; i < quits; ++i) {
    host.FlashMovieFSCommand("quit", "");
    ids.push_back(host.MovieId());
  }
  return ids;
}

}  // namespace

TEST_F(Playlist, OnlyThirtyMoviesCount) {
  MakeMovies(31);
  StartHost();
  // Of 31 stored movies only 30 count; the playlist holds ids 2 to 30, 29 entries, because movie 1
  // is left out.
  EXPECT_EQ(host->MovieCount(), 30);
  ASSERT_EQ(host->PlaylistCount(), 29);
  EXPECT_EQ(host->PlaylistEntry(0), 2);
  EXPECT_EQ(host->PlaylistEntry(28), 30);
  for (int id : Quits(*host, 100)) EXPECT_LE(id, 30);
}

TEST_F(Playlist, OneMovieRepeats) {
  MakeMovies(1);
  StartHost();
  EXPECT_EQ(host->MovieId(), 1);
  for (int id : Quits(*host, 5)) EXPECT_EQ(id, 1);
  // The first play plus five quits gives a run count of 6.
  EXPECT_EQ(host->RunCount(), 6u);
}

TEST_F(Playlist, TwoMoviesPlaySecondAgain) {
  MakeMovies(2);
  StartHost();
  // With two movies, movie 2 is the only one after the first, so it repeats.
  EXPECT_EQ(Quits(*host, 4), (std::vector<int>{2, 2, 2, 2}));
}

TEST_F(Playlist, ThreeMoviesAlternateAfterTheFirst) {
  MakeMovies(3);
  StartHost();
  EXPECT_EQ(host->MovieId(), 1);
  const std::vector<int> ids = Quits(*host, 20);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_NE(ids[i], 1);
    if (i > 0) {
      EXPECT_NE(ids[i], ids[i - 1]) << i;
    }
  }
}

TEST_F(Playlist, EachPassPlaysEveryMovieOnceAndNeverRepeatsAcrossPasses) {
  MakeMovies(5);
  for (int run = 0; run < 10; ++run) {  // several random orders
    // Each run seeds std::rand with its number, so the passes are checked over several orders that
    // stay repeatable.
    std::srand(static_cast<unsigned>(run));
    StartHost();
    const std::vector<int> ids = Quits(*host, 4 * 6);
    for (int pass = 0; pass < 6; ++pass) {
      // Four quits make one pass, one per movie 2 to 5, and the first movie of a pass must differ
      // from the last of the one before.
      std::vector<int> got(ids.begin() + pass * 4, ids.begin() + pass * 4 + 4);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, (std::vector<int>{2, 3, 4, 5})) << "pass " << pass;
      if (pass > 0) {
        EXPECT_NE(ids[static_cast<std::size_t>(pass * 4)],
                  ids[static_cast<std::size_t>(pass * 4 - 1)]);
      }
    }
    host.reset();
  }
}

TEST(MovieVariablesTest, ValuesAndOrder) {
  // After the date come run count, sound, sound3, music and interactive; sound 1 becomes 0 and
  // music 0 becomes 2.
  const auto vars = MovieVariables(MovieDate{2003, 7, 4}, 0, 1, 1, 0, false);
  const std::vector<std::pair<std::string, std::int32_t>> expected{
      {"SS_Year", 2003}, {"SS_Month", 7}, {"SS_Day", 4},   {"SS_RunCount", 0},
      {"SS_Sound", 0},   {"SS_Sound3", 1}, {"SS_Music", 2}, {"SS_Interactive", 0}};
  EXPECT_EQ(vars, expected);
  const auto other = MovieVariables(MovieDate{2024, 12, 31}, 1, 0, 2, 5, true);
  EXPECT_EQ(other[3].second, 1);
  EXPECT_EQ(other[4].second, 2);  // sound off
  EXPECT_EQ(other[6].second, 0);  // any non-zero music is on
  EXPECT_EQ(other[7].second, 1);
}
