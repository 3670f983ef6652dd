// The floor tests' one way to the shop floor's own state: what it keeps for itself and shows no
// other clip, read here by its plain meaning, and the two changes a test makes in place of play
// (charges spent on a visit screen, coins earned by customers).
#pragma once

#include <cstdint>

#include "game/floor/ShopFloor.h"
#include "platform/Timer.h"

namespace game {

struct ShopFloorProbe {
  ShopFloor& floor;

  // The spawn interval in spawn ticks (`esp`) and the spawn ticks since the last spawn (`count`).
  int spawnInterval() const { return floor.esp; }
  int spawnTicks() const { return floor.count; }
  // Boy ticks since the last boy attempt (`kcount`) and seconds of the running rush (`bstcount`).
  int boyTicks() const { return floor.kcount; }
  int rushTicks() const { return floor.bstcount; }
  // A visiting boy is on the floor (`cflag`).
  bool boyOnFloor() const { return floor.cflag; }
  // The spawn tick and the rush tick are running.
  bool spawnTicking() const { return floor.fruit_timer && floor.fruit_timer->running(); }
  bool rushTicking() const { return floor.bst_timer && floor.bst_timer->running(); }
  // The customer cap (`maxFruitCount`), the shop in use (`car`) and its level (`carlev`).
  int customerCap() const { return floor.maxFruitCount; }
  int shopInUse() const { return floor.car; }
  int shopLevel() const { return floor.carlev; }
  // Customers served (`cp`) and the interstitial cadence counter (`cmc`).
  int served() const { return floor.cp; }
  int cadence() const { return floor.cmc; }
  // As loaded from the save: its time (`oldtime`) and the actors it counted (`num`).
  int64_t savedAt() const { return floor.oldt1; }
  int actorsAtSave() const { return floor.num1; }
  // The recharge clock as last read (`coldt`).
  int64_t rechargeClock() const { return floor.coldt; }
  // The coins of the coin pops still in flight.
  int coinsInFlight() const { return floor.coinsInFlight(); }

  // The charges held, as a visit screen leaves them.
  void setCharges(int charges) const { floor.charges_ = charges; }
  // Coins earned on the floor, through the balance's own rule.
  void earn(int coins) const { floor.addCoins(coins); }
};

}  // namespace game
