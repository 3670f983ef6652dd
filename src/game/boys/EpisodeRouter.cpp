// Episode routers: the table of the eight routers and their choice.
#include "game/boys/EpisodeRouter.h"

#include "game/shell/AppRoot.h"

namespace game {

namespace {
using Kind = EpisodeRouter::Kind;
}  // namespace

// The table is built on the first call and lives until the program ends, so the row references
// that routers and bindings keep stay valid. An episode's place in its row is its number: moving
// one changes which flag value plays it. The level-story rows of boys 1 and 2 hold seven episodes,
// the other six rows five.
const std::vector<EpisodeRouter::Member>& EpisodeRouter::members() {
  static const std::vector<Member> table = {
      {1,
       Kind::LevelStory,
       "シンボル406_255_k1c",
       "k1c",
       {{"シンボル835_226"},
        {"シンボル956_227"},
        {"シンボル1149_228"},
        {"シンボル1150_229"},
        {"シンボル1152_230"},
        {"シンボル1153_231"},
        {"シンボル1156_232"}}},
      {2,
       Kind::LevelStory,
       "シンボル406_255_k2c",
       "k2c",
       {{"シンボル954_241"},
        {"シンボル955_242"},
        {"シンボル1160_243"},
        {"シンボル1161_244"},
        {"シンボル1163_245"},
        {"シンボル1165_246"},
        {"シンボル1170_248"}}},
      {3,
       Kind::LevelStory,
       "シンボル406_255_k3c",
       "k3c",
       {{"シンボル1195_256"},
        {"シンボル1196_257"},
        {"シンボル1198_258"},
        {"シンボル1200_259"},
        {"シンボル1201_260"}}},
      {4,
       Kind::LevelStory,
       "シンボル406_255_k4c",
       "k4c",
       {{"シンボル1203_268"},
        {"シンボル1205_269"},
        {"シンボル1206_270"},
        {"シンボル1208_271"},
        {"シンボル1210_272"}}},
      {1,
       Kind::Present,
       "シンボル424_261_k1b",
       "k1b",
       {{"シンボル1078_217"},
        {"シンボル1080_220"},
        {"シンボル1082_222"},
        {"シンボル1084_223"},
        {"シンボル1086_224"}}},
      {2,
       Kind::Present,
       "シンボル424_261_k2b",
       "k2b",
       {{"シンボル538_235"},
        {"シンボル843_236"},
        {"シンボル1062_237"},
        {"シンボル1065_238"},
        {"シンボル1068_239"}}},
      {3,
       Kind::Present,
       "シンボル424_261_k3b",
       "k3b",
       {{"シンボル1121_250"},
        {"シンボル1124_251"},
        {"シンボル1126_252"},
        {"シンボル1128_253"},
        {"シンボル1123_254"}}},
      {4,
       Kind::Present,
       "シンボル424_261_k4b",
       "k4b",
       {{"シンボル1098_262"},
        {"シンボル1100_263"},
        {"シンボル1102_264"},
        {"シンボル1104_265"},
        {"シンボル1106_266"}}},
  };
  return table;
}

std::string EpisodeRouter::episodeLabel(int episode) {
  return "ep" + std::to_string(episode);
}

EpisodeRouter::EpisodeRouter(const Member& member) : member_(member) {
  frameScript(1, [this] { choose(); });
  // Each episode frame stops the router, so it holds there while the episode plays; a row of five
  // gets ep1 to ep5.
  for (size_t k = 1; k <= member_.episodes.size(); ++k) {
    frameScript(episodeLabel(static_cast<int>(k)), [this] { stop(); });
  }
}

void EpisodeRouter::choose() {
  stop();
  AppRoot& root = AppRoot::of(*this);
  // The talk stores the boy's level in kflag before it moves here, so a level 3 plays the third
  // episode of his row.
  const int wanted = member_.kind == Kind::LevelStory ? root.kflag : root.presentToPlay();
  // Flags count from 1, and the upper bound is this row's own length: level 6 plays ep6 for boy 1,
  // but for boy 3, who has five episodes, it leads to the floor.
  if (wanted < 1 || wanted > static_cast<int>(member_.episodes.size())) {
    // Nothing of this boy sits on such a frame: back to the floor rather than an empty screen.
    root.moveTo("game");
    return;
  }
  gotoAndStop(episodeLabel(wanted));
}

}  // namespace game
