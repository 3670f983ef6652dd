// Episode routers: the table of the eight routers and their choice.
#include "game/boys/EpisodeRouter.h"

#include "game/shell/AppRoot.h"

namespace game {

namespace {
using Kind = EpisodeRouter::Kind;
}  // namespace

const std::vector<EpisodeRouter::Member>& EpisodeRouter::members() {
  static const std::vector<Member> table = {
      {1,
       Kind::LevelStory,
       "シンボル406_255_k1c",
       "k1c",
       {{"シンボル835_226", "bgm"},
        {"シンボル956_227", "bgm"},
        {"シンボル1149_228", "bgm"},
        {"シンボル1150_229", "bgm"},
        {"シンボル1152_230", "bgm"},
        {"シンボル1153_231", "bgm"},
        {"シンボル1156_232", "bgm8"}}},
      {2,
       Kind::LevelStory,
       "シンボル406_255_k2c",
       "k2c",
       {{"シンボル954_241", "bgm"},
        {"シンボル955_242", "bgm"},
        {"シンボル1160_243", "bgm"},
        {"シンボル1161_244", "bgm"},
        {"シンボル1163_245", "bgm"},
        {"シンボル1165_246", "bgm"},
        {"シンボル1170_248", "bgm"}}},
      {3,
       Kind::LevelStory,
       "シンボル406_255_k3c",
       "k3c",
       {{"シンボル1195_256", "bgm"},
        {"シンボル1196_257", "bgm"},
        {"シンボル1198_258", "bgm"},
        {"シンボル1200_259", "bgm"},
        {"シンボル1201_260", "bgm"}}},
      {4,
       Kind::LevelStory,
       "シンボル406_255_k4c",
       "k4c",
       {{"シンボル1203_268", "bgm"},
        {"シンボル1205_269", "bgm"},
        {"シンボル1206_270", "bgm"},
        {"シンボル1208_271", "bgm"},
        {"シンボル1210_272", "bgm"}}},
      {1,
       Kind::Present,
       "シンボル424_261_k1b",
       "k1b",
       {{"シンボル1078_217", "bgm"},
        {"シンボル1080_220", "bgm"},
        {"シンボル1082_222", "bgm"},
        {"シンボル1084_223", "bgm"},
        {"シンボル1086_224", "bgm"}}},
      {2,
       Kind::Present,
       "シンボル424_261_k2b",
       "k2b",
       {{"シンボル538_235", "bgm"},
        {"シンボル843_236", "bgm"},
        {"シンボル1062_237", "bgm"},
        {"シンボル1065_238", "bgm"},
        {"シンボル1068_239", "bgm"}}},
      {3,
       Kind::Present,
       "シンボル424_261_k3b",
       "k3b",
       {{"シンボル1121_250", "bgm"},
        {"シンボル1124_251", "bgm"},
        {"シンボル1126_252", "bgm"},
        {"シンボル1128_253", "bgm"},
        {"シンボル1123_254", "bgm"}}},
      {4,
       Kind::Present,
       "シンボル424_261_k4b",
       "k4b",
       {{"シンボル1098_262", "bgm"},
        {"シンボル1100_263", "bgm"},
        {"シンボル1102_264", "bgm"},
        {"シンボル1104_265", "bgm"},
        {"シンボル1106_266", "bgm"}}},
  };
  return table;
}

std::string EpisodeRouter::episodeLabel(int episode) {
  return "ep" + std::to_string(episode);
}

EpisodeRouter::EpisodeRouter(const Member& member) : member_(member) {
  frameScript(1, [this] { choose(); });
  for (size_t k = 1; k <= member_.episodes.size(); ++k) {
    frameScript(episodeLabel(static_cast<int>(k)), [this] { stop(); });
  }
}

void EpisodeRouter::choose() {
  stop();
  AppRoot& root = AppRoot::of(*this);
  const int wanted = member_.kind == Kind::LevelStory ? root.kflag : root.pflag;
  if (wanted < 1 || wanted > static_cast<int>(member_.episodes.size())) {
    // Nothing of this boy sits on such a frame: back to the floor rather than an empty screen.
    root.moveTo("game");
    return;
  }
  gotoAndStop(episodeLabel(wanted));
}

}  // namespace game
